#ifndef BRELLNX_INPUT_MEND_H_
#define BRELLNX_INPUT_MEND_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace brellnx {

// What `brellnx --fix` makes of an input file's bytes, apart from any file: the text in code
// page 437 with CR LF line ends, each line told and converted on its own, so that a line that
// was right already is never converted again. What it cannot tell apart (a line that mixes
// character sets) it leaves as it is and names.

// Which input file the bytes are: in brellnx.cfg only the texts that callers see, the board's
// name and the Scores from text (items 1 and 5), are converted; the spare item and the screens'
// paths keep their bytes, since a path names a file on the system's own terms.
enum class InputKind { kConfiguration, kScores };

// A letter that code page 437 lacks, and what stands for it now.
struct ReplacedLetter {
  std::size_t line = 0;
  char32_t letter = 0;
  char written = '?';  // the nearest letter without its accent, or '?'
};

// What was done to the text, and what was left for the sysop to look at. "Lines" are items in
// brellnx.cfg.
struct MendReport {
  bool fromUtf16 = false;    // decoded from UTF-16 as a whole
  bool markRemoved = false;  // a UTF-8 byte-order mark dropped
  std::size_t fromUtf8 = 0;  // lines converted from UTF-8
  std::size_t fromWindows1252 = 0;
  bool lineEndsMade = false;  // some line end was other than CR LF
  std::vector<ReplacedLetter> replaced;
  // Lines that mix character sets, left as they are: their letters must be retyped.
  std::vector<std::size_t> mixedLines;
  // Lines left as code page 437 that hold bytes beside a letter that are no code page 437
  // letter, which may be another character set's.
  std::vector<std::size_t> lookAtLines;
  // Lines left as they are because, converted, they would be told as another character set
  // again (a degree sign beside a letter reads as Windows-1252's o with a stroke), so that a
  // second mend would convert them twice.
  std::vector<std::size_t> unsureLines;
};

struct MendedText {
  std::string bytes;
  MendReport report;
};

// The mended text of `bytes`. A UTF-16 file is decoded as a whole; a UTF-8 mark is dropped;
// the text is split at every line end (LF, CR, CR CR LF, CR LF) and joined again with CR LF,
// a last line without a line end keeping none; a byte 26 and all after it stay byte for byte.
// Mending mended text again changes nothing.
MendedText mendText(std::string_view bytes, InputKind kind);

// True when a mend converts `line`, a line of the score file or item 1 or 5 of brellnx.cfg,
// from UTF-8 or Windows-1252: a warning offers the mend only for what it does.
bool mendConvertsLine(std::string_view line);

}  // namespace brellnx

#endif  // BRELLNX_INPUT_MEND_H_
