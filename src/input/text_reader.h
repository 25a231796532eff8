#ifndef BRELLNX_INPUT_TEXT_READER_H_
#define BRELLNX_INPUT_TEXT_READER_H_

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "input/byte_runs.h"
#include "platform/file_system.h"

namespace brellnx {

// Reads one text file from its start to its end, item by item or line by line; every read
// continues exactly where the previous one stopped. The text ends where the file does or at
// the first byte 26, and no byte after that is ever read. NUL bytes never become part of a
// value. The file is fetched in blocks of 512 bytes and no read looks further ahead than one
// character, so results do not depend on where the blocks fall. A read at the end of the text
// returns nothing, which is no failure; every failure is a RunError.
class TextReader {
 public:
  // The longest text one read may collect.
  static constexpr std::size_t kMaxLength = 32766;
  static constexpr std::size_t kBlockSize = 512;

  // Opens `path` for reading only through `files`, which must outlive the reader.
  TextReader(FileSystem& files, std::string path);
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;

  // The next item: spaces skipped, then a quoted text, or a text up to a comma or a line end.
  // Nothing when only spaces are left.
  std::optional<std::string> readItem();

  // The next item as readItem gives it, from at most `reach` characters taken, which are taken
  // off `reach`, so that several reads share one bound: of a longer item, the start, and the
  // rest stays unread; nothing when only spaces are left within them, or none is. Never fails
  // for an item's length when `reach` is kMaxLength or less.
  std::optional<std::string> readItemWithin(std::size_t& reach);

  // The next line, whole, up to its CR (and the LF after it). Nothing when no text is left.
  std::optional<std::string> readLine();

  // True when no text is left. Consumes nothing.
  bool atEnd();

  // True when something other than spaces, CRs and LFs follows within the next `limit`
  // characters; NUL bytes are passed over as everywhere. Passes over what it looks through,
  // and the first other character stays unread. The lines it passes are not counted as read.
  bool textAhead(std::size_t limit);

  // Releases the file; no read may follow.
  void close() { file_.reset(); }

  const std::string& path() const { return path_; }

  // True when the last readItem found its item in double quotes.
  bool lastItemQuoted() const { return lastItemQuoted_; }

  // Where the last readItem's double quote opened and closed, counting each CR, and each LF
  // that no CR came before, as the end of a line; closeLine is 0 when the text ended first.
  // A quote that runs past its line has closeLine != openLine.
  struct QuoteLines {
    std::size_t openLine = 0;
    std::size_t closeLine = 0;
  };
  QuoteLines lastQuoteLines() const { return lastQuoteLines_; }

  // The file's first bytes, up to one block, as they stand: NUL bytes and all, and what is
  // past a byte 26 too. Empty before the first read.
  std::string_view firstBytes() const { return {firstBytes_.data(), firstBytesUsed_}; }

  // The line on which readItem first dropped a LF that no CR came before (the file, or part
  // of it, has Unix line ends), counting the lines that reads ended with a CR; 0 when none.
  std::size_t firstLoneLineFeedLine() const { return firstLoneLineFeedLine_; }

  // The first line that a read ended at a CR that no LF followed (a file converted twice, or
  // old Mac line ends), counting as above; 0 when none.
  std::size_t firstLoneCarriageReturnLine() const { return firstLoneCarriageReturnLine_; }

 private:
  static constexpr int kEnd = -1;
  static constexpr int kNothing = -2;

  std::optional<std::string> scanItem(std::size_t& reach);
  int take();
  int takeSlowly();
  void stepBack(int c) { steppedBack_ = c; }
  void finishLineEnd();
  std::string_view bytesAhead(std::size_t most) const;
  std::size_t skipRun(char byte, std::size_t most);
  std::size_t collectRun(std::string& text, const RunStops& stops, std::size_t most);
  // The failure of a text longer than kMaxLength, from the message catalogue.
  using TooLong = std::string (*)(std::string_view file, std::size_t longest);
  void collect(std::string& text, int c, TooLong tooLong) const;
  [[noreturn]] void throwTooLong(TooLong tooLong) const;
  bool fetchBlock();

  std::string path_;
  std::unique_ptr<InputFile> file_;
  std::array<char, kBlockSize> block_;
  std::size_t blockUsed_ = 0;
  std::size_t blockRead_ = 0;
  bool ended_ = false;
  int steppedBack_ = kNothing;
  bool lastItemQuoted_ = false;
  QuoteLines lastQuoteLines_;
  std::size_t linesInQuotes_ = 0;
  std::array<char, kBlockSize> firstBytes_;
  std::string lineBuffer_;
  std::size_t firstBytesUsed_ = 0;
  bool fetchedAny_ = false;
  std::size_t lineEnds_ = 0;
  std::size_t firstLoneLineFeedLine_ = 0;
  std::size_t firstLoneCarriageReturnLine_ = 0;
};

}  // namespace brellnx

#endif  // BRELLNX_INPUT_TEXT_READER_H_
