#include "input/text_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

#include "common/messages.h"

namespace brellnx {
namespace {

constexpr int kNul = 0;
constexpr int kLf = '\n';
constexpr int kCr = '\r';
constexpr int kEndOfTextMark = 26;

// Makes an item's value from the text its scan collected: leading spaces, TABs and LFs go;
// then either the text between a double quote and the next one (or the end), unchanged, or
// the rest without its trailing spaces.
std::string cleanItem(const std::string& raw) {
  const std::size_t start = raw.find_first_not_of(" \t\n");
  if (start == std::string::npos) return {};
  if (raw[start] == '"') {
    const std::size_t close = raw.find('"', start + 1);
    const std::size_t length = close == std::string::npos ? std::string::npos : close - start - 1;
    return raw.substr(start + 1, length);
  }
  const std::size_t last = raw.find_last_not_of(' ');
  return raw.substr(start, last - start + 1);
}

}  // namespace

TextReader::TextReader(FileSystem& files, std::string path)
    : path_(std::move(path)), file_(files.openForReading(path_)) {}

bool TextReader::fetchBlock() {
  blockUsed_ = 0;
  blockRead_ = file_->read(block_);
  if (!fetchedAny_) {
    fetchedAny_ = true;
    std::copy_n(block_.begin(), blockRead_, firstBytes_.begin());
    firstBytesUsed_ = blockRead_;
  }
  return blockRead_ > 0;
}

// The next character, or kEnd once no byte is left or a byte 26 is next (which stays unread).
// Small enough to be inlined into the scans: most characters are the next byte of the block.
inline int TextReader::take() {
  if (steppedBack_ == kNothing && blockUsed_ < blockRead_) {
    const int c = static_cast<unsigned char>(block_[blockUsed_]);
    if (c != kEndOfTextMark) {
      ++blockUsed_;
      return c;
    }
  }
  return takeSlowly();
}

// take() for a stepped-back character, the end of a block, or a byte 26.
int TextReader::takeSlowly() {
  if (steppedBack_ != kNothing) return std::exchange(steppedBack_, kNothing);
  if (ended_) return kEnd;
  if (blockUsed_ == blockRead_ && !fetchBlock()) {
    ended_ = true;
    return kEnd;
  }
  const int c = static_cast<unsigned char>(block_[blockUsed_]);
  if (c == kEndOfTextMark) {
    ended_ = true;
    return kEnd;
  }
  ++blockUsed_;
  return c;
}

// After a CR that ends a read: a LF right after it goes with it; anything else is kept.
void TextReader::finishLineEnd() {
  ++lineEnds_;
  const int c = take();
  if (c == kLf || c == kEnd) return;
  stepBack(c);
  if (firstLoneCarriageReturnLine_ == 0) firstLoneCarriageReturnLine_ = lineEnds_;
}

// Passes over the LFs that follow in the current block, a word at a time: the unquoted item
// drops them all, and a run of them is what a file of LF-only lines is made of. Stops at the
// first other byte (a byte 26 included), which stays unread.
void TextReader::skipLineFeeds() {
  constexpr std::uint64_t kEightLfs = 0x0A0A0A0A0A0A0A0A;
  std::size_t at = blockUsed_;
  for (std::uint64_t word; at + sizeof word <= blockRead_; at += sizeof word) {
    std::memcpy(&word, block_.data() + at, sizeof word);
    if (word != kEightLfs) break;
  }
  while (at < blockRead_ && block_[at] == kLf) ++at;
  blockUsed_ = at;
}

// Collects, in one step, the bytes that follow in the current block and that a line takes as
// they are: all but NUL, CR and byte 26, which stay unread. Never beyond the length limit, so
// that the next character collected fails there. True when it collected any.
bool TextReader::collectPlainRun(std::string& line) {
  const std::size_t room = kMaxLength - line.size();
  const std::size_t end = blockUsed_ + std::min(room, blockRead_ - blockUsed_);
  std::size_t at = blockUsed_;
  while (at < end) {
    const char c = block_[at];
    if (c == kNul || c == kCr || c == kEndOfTextMark) break;
    ++at;
  }
  if (at == blockUsed_) return false;
  line.append(block_.data() + blockUsed_, at - blockUsed_);
  blockUsed_ = at;
  return true;
}

// Small enough to be inlined into the scans, like take(); the failure is out of line.
inline void TextReader::collect(std::string& text, int c, TooLong tooLong) const {
  if (text.size() == kMaxLength) throwTooLong(tooLong);
  text.push_back(static_cast<char>(c));
}

void TextReader::throwTooLong(TooLong tooLong) const { throw RunError(tooLong(path_, kMaxLength)); }

std::string TextReader::readItem() { return scanItem(std::numeric_limits<std::size_t>::max()); }

std::string TextReader::readItemStart() { return scanItem(kMaxLength); }

// An item, from at most `reach` characters: once they are taken, the scan ends as at the end.
std::string TextReader::scanItem(std::size_t reach) {
  const auto next = [&] {
    if (reach == 0) return kEnd;
    --reach;
    return take();
  };
  int c;
  do c = next();
  while (c == ' ');
  if (c == kEnd) throw NothingLeft(noItemLeft(path_));

  std::string raw;
  lastItemQuoted_ = c == '"';
  lastQuoteLines_ = {};
  if (lastItemQuoted_) {
    const std::size_t openLine = lineEnds_ + linesInQuotes_ + 1;
    collect(raw, c, itemTooLong);
    for (int before = kNothing; (c = next()) != kEnd && c != '"'; before = c) {
      if (c == kCr || (c == kLf && before != kCr)) ++linesInQuotes_;
      if (c != kNul) collect(raw, c, itemTooLong);
    }
    lastQuoteLines_ = {openLine, c == kEnd ? 0 : lineEnds_ + linesInQuotes_ + 1};
    do c = next();
    while (c == ' ');
    if (c == kCr) {
      finishLineEnd();
    } else if (c != ',' && c != kEnd) {
      stepBack(c);
    }
    return cleanItem(raw);
  }

  // Unquoted: LFs are dropped, and so is a CR right after them, which then ends nothing.
  bool afterLf = false;
  for (; c != kEnd && c != ','; c = next()) {
    if (c == kNul) continue;
    if (c == kCr && !afterLf) {
      finishLineEnd();
      break;
    }
    afterLf = c == kLf;
    if (afterLf && firstLoneLineFeedLine_ == 0) firstLoneLineFeedLine_ = lineEnds_ + 1;
    if (afterLf) {
      const std::size_t from = blockUsed_;
      skipLineFeeds();
      reach -= std::min(reach, blockUsed_ - from);
    } else if (c != kCr) {
      collect(raw, c, itemTooLong);
    }
  }
  return cleanItem(raw);
}

std::string TextReader::readLine() {
  int c = take();
  if (c == kEnd) throw NothingLeft(noLineLeft(path_));

  // LFs belong to the line, and so does a CR right after them.
  std::string line;
  bool afterLf = false;
  for (; c != kEnd; c = take()) {
    if (c == kNul) continue;
    if (c == kCr && !afterLf) {
      finishLineEnd();
      break;
    }
    afterLf = c == kLf;
    collect(line, c, lineTooLong);
    if (collectPlainRun(line)) afterLf = line.back() == kLf;
  }
  return line;
}

bool TextReader::textAhead(std::size_t limit) {
  for (std::size_t passed = 0; passed < limit; ++passed) {
    const int c = take();
    if (c == kEnd) return false;
    if (c != ' ' && c != kCr && c != kLf && c != kNul) {
      stepBack(c);
      return true;
    }
  }
  return false;
}

bool TextReader::atEnd() {
  const int c = take();
  if (c == kEnd) return true;
  stepBack(c);
  return false;
}

}  // namespace brellnx
