#include "input/byte_runs.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace brellnx::test {
namespace {

using std::string;

// Bytes that differ from one of `bytes` in the lowest or the highest bit, or in both: the
// nearest bytes to them, other than those of `leftOut`.
string neighboursOf(const string& bytes, const string& leftOut) {
  string near;
  for (const char c : bytes) {
    for (const int flip : {0x01, 0x80, 0x81}) {
      const char other = static_cast<char>(c ^ flip);
      if (leftOut.find(other) == string::npos) near += other;
    }
  }
  return near;
}

// Each run, of every length from 0 to 24 (so that it ends in each place of a word and after
// whole words), ends at the text's end and at each byte outside it, whatever follows.
TEST(ByteRuns, EndAtTheFirstByteOutsideTheRunOrAtTheEnd) {
  const string nul(1, '\0');
  const string lineStops = nul + "\r\x1a";
  const string itemStops = nul + "\r\n\x1a,";
  const string twoOthers = nul + "\",";
  const string notAscii = "\x80\x81\xC3\xFF";
  // Letters, a TAB (a control byte that is no stop) and the stops' neighbours.
  const auto without = [&](const string& stops) {
    return "aZ\t" + notAscii + neighboursOf(stops, stops);
  };
  const struct {
    const char* label;
    std::function<std::size_t(std::string_view)> run;
    string inRun;
    string outside;
  } cases[] = {
      {"spaces", [](std::string_view t) { return runOf(' ', t); }, " ", neighboursOf(" ", "")},
      {"NULs", [](std::string_view t) { return runOf('\0', t); }, nul, neighboursOf(nul, "")},
      {"LFs", [](std::string_view t) { return runOf('\n', t); }, "\n", neighboursOf("\n", "")},
      {"ASCII", asciiRun, nul + "\x01 a\x7F", notAscii},
      {"without a line's stops",
       [&](std::string_view t) { return runWithout(RunStops(lineStops), t); },
       without(lineStops) + "\n \",", lineStops},
      {"without an item's stops",
       [&](std::string_view t) { return runWithout(RunStops(itemStops), t); },
       without(itemStops) + " \"", itemStops},
      {"without two stops from 32 up",
       [&](std::string_view t) { return runWithout(RunStops(twoOthers), t); },
       without(twoOthers) + "\n ", twoOthers},
  };
  for (const auto& c : cases) {
    for (std::size_t length = 0; length <= 24; ++length) {
      string run;
      for (std::size_t i = 0; i < length; ++i) run += c.inRun[i % c.inRun.size()];
      EXPECT_EQ(c.run(run), length) << c.label << ", " << length << " to the end";
      for (const char out : c.outside) {
        const string text = run + out + run;
        EXPECT_EQ(c.run(text), length) << c.label << ", " << length << " before byte "
                                       << static_cast<int>(static_cast<unsigned char>(out));
      }
    }
  }
}

}  // namespace
}  // namespace brellnx::test
