#include "input/text_reader.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "common/error.h"
#include "common/messages.h"

namespace brellnx {
namespace {

constexpr int kNul = 0;
constexpr int kLf = '\n';
constexpr int kCr = '\r';
constexpr int kEndOfTextMark = 26;

// What ends a run of bytes that a scan collects as they are: each byte with a role in it.
constexpr RunStops kLineStops{std::string_view("\0\r\x1a", 3)};
constexpr RunStops kUnquotedStops{std::string_view("\0\r\n\x1a,", 5)};
constexpr RunStops kQuotedStops{std::string_view("\0\r\n\x1a\"", 5)};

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

// The bytes that follow in the current block, at most `most` of them, which a scan may pass
// over at once: what is read already, and none of it before a stepped-back character. A run
// taken from them must stop at byte 26, the end of the text.
std::string_view TextReader::bytesAhead(std::size_t most) const {
  if (steppedBack_ != kNothing) return {};
  return {block_.data() + blockUsed_, std::min(most, blockRead_ - blockUsed_)};
}

// Passes over the bytes equal to `byte` that follow in the current block, at most `most` of
// them; returns how many. What a read drops or skips comes in runs of one byte, as long as a
// file may be: LFs, NULs, spaces.
std::size_t TextReader::skipRun(char byte, std::size_t most) {
  const std::size_t length = runOf(byte, bytesAhead(most));
  blockUsed_ += length;
  return length;
}

// Collects, in one step, the bytes that follow in the current block and that a scan takes as
// they are: at most `most`, and none of `stops`, which holds NUL, CR and byte 26 (these stay
// unread). Never beyond the length limit, so that the next character collected fails there.
// Returns how many it collected.
std::size_t TextReader::collectRun(std::string& text, const RunStops& stops, std::size_t most) {
  const std::string_view ahead = bytesAhead(std::min(most, kMaxLength - text.size()));
  const std::size_t length = runWithout(stops, ahead);
  text.append(ahead.data(), length);
  blockUsed_ += length;
  return length;
}

// Small enough to be inlined into the scans, like take(); the failure is out of line.
inline void TextReader::collect(std::string& text, int c, TooLong tooLong) const {
  if (text.size() == kMaxLength) throwTooLong(tooLong);
  text.push_back(static_cast<char>(c));
}

void TextReader::throwTooLong(TooLong tooLong) const { throw RunError(tooLong(path_, kMaxLength)); }

std::optional<std::string> TextReader::readItem() {
  std::size_t unbounded = std::numeric_limits<std::size_t>::max();
  return scanItem(unbounded);
}

std::optional<std::string> TextReader::readItemWithin(std::size_t& reach) {
  return scanItem(reach);
}

// An item, from at most `reach` characters, taken off it: once they are taken, the scan ends
// as at the end.
std::optional<std::string> TextReader::scanItem(std::size_t& reach) {
  const auto next = [&] {
    if (reach == 0) return kEnd;
    --reach;
    return take();
  };
  // After a character of a run that the scan drops or skips, the rest of that run in the block.
  const auto skip = [&](int c) { reach -= skipRun(static_cast<char>(c), reach); };
  // A character that the item holds, and the bytes after it in the block that it holds too.
  const auto collectFrom = [&](std::string& raw, int c, const RunStops& stops) {
    collect(raw, c, itemTooLong);
    reach -= collectRun(raw, stops, reach);
  };
  int c;
  for (c = next(); c == ' '; c = next()) skip(c);
  if (c == kEnd) return std::nullopt;

  std::string raw;
  lastItemQuoted_ = c == '"';
  lastQuoteLines_ = {};
  if (lastItemQuoted_) {
    const std::size_t openLine = lineEnds_ + linesInQuotes_ + 1;
    collect(raw, c, itemTooLong);
    for (int before = kNothing; (c = next()) != kEnd && c != '"'; before = c) {
      if (c == kCr || (c == kLf && before != kCr)) ++linesInQuotes_;
      // A run collected after a character holds no CR, so `before` still says whether a CR
      // came right before the next one.
      if (c == kNul) {
        skip(c);
      } else if (c == kCr) {
        collect(raw, c, itemTooLong);
      } else {
        collectFrom(raw, c, kQuotedStops);
      }
    }
    lastQuoteLines_ = {openLine, c == kEnd ? 0 : lineEnds_ + linesInQuotes_ + 1};
    for (c = next(); c == ' '; c = next()) skip(c);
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
    if (c == kNul) {
      skip(c);
      continue;
    }
    if (c == kCr && !afterLf) {
      finishLineEnd();
      break;
    }
    afterLf = c == kLf;
    if (afterLf && firstLoneLineFeedLine_ == 0) firstLoneLineFeedLine_ = lineEnds_ + 1;
    if (afterLf) {
      skip(c);
    } else if (c != kCr) {
      collectFrom(raw, c, kUnquotedStops);
    }
  }
  return cleanItem(raw);
}

std::optional<std::string> TextReader::readLine() {
  int c = take();
  if (c == kEnd) return std::nullopt;

  // LFs belong to the line, and so does a CR right after them.
  constexpr std::size_t kAll = std::numeric_limits<std::size_t>::max();
  // The line grows in lineBuffer_, which keeps its room from one line to the next, and is
  // handed out as a copy of its own length: a caller that keeps every line of a long file then
  // holds no room that the growth left over.
  std::string& line = lineBuffer_;
  line.clear();
  bool afterLf = false;
  for (; c != kEnd; c = take()) {
    if (c == kNul) {
      skipRun(kNul, kAll);
      continue;
    }
    if (c == kCr && !afterLf) {
      finishLineEnd();
      break;
    }
    afterLf = c == kLf;
    collect(line, c, lineTooLong);
    if (collectRun(line, kLineStops, kAll) != 0) afterLf = line.back() == kLf;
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
    // The rest of a run of that byte in the block, within the limit, at once.
    passed += skipRun(static_cast<char>(c), limit - passed - 1);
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
