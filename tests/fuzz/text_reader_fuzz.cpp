// Feeds arbitrary bytes to a TextReader and drives it with a sequence of reads chosen by the
// input, checking what must hold for every input:
//  - no value holds a NUL or byte 26, and together the values are drawn, in order, from the
//    bytes before the first byte 26, each byte at most once;
//  - no unquoted item holds a comma, and no value is longer than the limit;
//  - once atEnd is true it stays true and every read finds the end;
//  - the results do not depend on the sizes of the blocks the file system hands over.
//
// Input: byte 0 is the number of reads (1 to 64), bytes 1 and 2 choose a block size from 1 to
// 512, then one byte per read (its value modulo 3: item, line, atEnd), then the file.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/error.h"
#include "input/text_reader.h"
#include "support/fake_file_system.h"

namespace brellnx::test {
namespace {

struct Result {
  char op;
  bool raised = false;
  bool ended = false;  // a read found the end of the text
  bool quoted = false;
  std::string value;  // for atEnd: "1" or "0"
  bool operator==(const Result&) const = default;
};

std::vector<Result> drive(const std::string& file, const std::string& ops, std::size_t block) {
  FakeFileSystem files;  // in memory: the fuzzer needs no disk
  files.files["fuzz"] = {file};
  files.readChunk = block;  // at most this many bytes per read, whatever the reader asks for
  TextReader reader(files, "fuzz");
  std::vector<Result> results;
  for (const char op : ops) {
    Result result;
    result.op = op;
    try {
      if (op == 'I' || op == 'L') {
        const std::optional<std::string> value = op == 'I' ? reader.readItem() : reader.readLine();
        result.ended = !value;
        result.value = value.value_or("");
        result.quoted = op == 'I' && value && reader.lastItemQuoted();
      } else {
        result.value = reader.atEnd() ? "1" : "0";
      }
    } catch (const RunError&) {
      result.raised = true;
    }
    results.push_back(result);
  }
  return results;
}

void require(bool holds) {
  if (!holds) __builtin_trap();
}

void checkInvariants(const std::string& file, const std::vector<Result>& results) {
  const std::string text = file.substr(0, file.find('\x1a'));
  std::size_t drawnUpTo = 0;  // values are a subsequence of the text
  bool ended = false;
  for (const Result& result : results) {
    if (ended) require(result.op == 'E' ? result.value == "1" : result.ended);
    if (result.op == 'E') {
      ended = ended || result.value == "1";
      continue;
    }
    if (result.raised || result.ended) continue;
    require(result.value.size() <= TextReader::kMaxLength);
    require(result.value.find('\0') == std::string::npos);
    require(result.value.find('\x1a') == std::string::npos);
    if (result.op == 'I' && !result.quoted) require(result.value.find(',') == std::string::npos);
    for (const char c : result.value) {
      drawnUpTo = text.find(c, drawnUpTo);
      require(drawnUpTo != std::string::npos);
      ++drawnUpTo;
    }
  }
}

}  // namespace
}  // namespace brellnx::test

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace brellnx;
  using namespace brellnx::test;
  if (size < 3) return 0;
  const std::size_t opCount = data[0] % 64 + 1;
  const std::size_t chosenBlock = ((data[1] << 8 | data[2]) % 512) + 1;
  if (size < 3 + opCount) return 0;
  std::string ops;
  for (std::size_t i = 0; i < opCount; ++i) ops += "ILE"[data[3 + i] % 3];
  const std::string file(reinterpret_cast<const char*>(data + 3 + opCount), size - 3 - opCount);

  const std::vector<Result> results = drive(file, ops, TextReader::kBlockSize);
  checkInvariants(file, results);
  for (const std::size_t block : {std::size_t{1}, std::size_t{2}, chosenBlock}) {
    require(drive(file, ops, block) == results);
  }
  return 0;
}
