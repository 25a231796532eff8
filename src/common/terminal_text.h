#ifndef BRELLNX_COMMON_TERMINAL_TEXT_H_
#define BRELLNX_COMMON_TERMINAL_TEXT_H_

#include <functional>
#include <string>
#include <string_view>

namespace brellnx {

// How the sysop's terminal takes what the program shows on it, as the platform finds it at
// start. Until it is told, the terminal is taken to read bytes as they stand, the safest guess.
struct TerminalCharacters {
  // The terminal takes UTF-8, so that a control byte can show as the glyph a PC draws for it.
  bool utf8 = false;
  // Code page 437's upper half reaches the terminal as its characters (converted to the
  // terminal's character set, or as they stand on a console in code page 437), so that bytes
  // 128 to 159 are letters there and never an 8-bit terminal's control codes (0x9B is CSI).
  bool showsCodePage437 = false;
  // Code page 437 text of bytes 128 to 255 in the terminal's character set; only called where
  // showsCodePage437 is true.
  std::function<std::string(std::string_view)> fromCodePage437;
};

// Tells how the terminal takes text; for tests.
void setTerminalCharacters(TerminalCharacters characters);
// Tells how to find out how the terminal takes text, asked the first time the program shows
// data or a path. Finding out may load the user's locale, which a run that shows only its fixed
// texts never needs.
void findTerminalCharactersWhenNeeded(std::function<TerminalCharacters()> find);

// Text from the data or the configuration (code page 437, as a board's screen shows it) made
// safe to show on the sysop's terminal and in its character set: no byte of it can act on the
// terminal (retitle it, clear it, move its cursor). A control byte shows as its PC glyph on a
// UTF-8 terminal ("←" for ESC, "•" for BEL) and as a caret escape elsewhere ("^[", "^G"); bytes
// 128 to 159 that would reach the terminal as they stand show as "M-^[" and the like. Every
// excerpt of the data that the program shows goes through here.
std::string shownData(std::string_view text);

// A path made safe in the same way, but shown by its own bytes, never converted from code page
// 437: on POSIX those bytes name a real file. Control bytes show as caret escapes. A byte above
// 127 shows as it stands only where the terminal takes it for the character that the name
// holds: as part of a well-formed UTF-8 character where the terminal takes UTF-8, or as a
// letter on a console that shows code page 437's upper half; elsewhere, and for the C1 control
// codes (bytes 128 to 159, or their UTF-8 form), it shows as an "M-" escape ("M-^[" for 0x9B,
// "M-^?" for 0xFF). Every path that the program shows goes through here, so that a path is
// spelled alike wherever it stands.
std::string shownPath(std::string_view path);

// A path as a message shows it: 'out/news.txt', made safe by shownPath, with a single quote in
// it written as a shell needs it inside quotes ('it'\''s/m.txt'), so that it can be pasted.
std::string quoted(const std::string& path);

// The same for the first `most` bytes of `path` and "..." after them where it is longer
// ('out/news...'): the cut moves back to the start of a UTF-8 character that it would split.
std::string quotedStart(std::string_view path, std::size_t most);

}  // namespace brellnx

#endif  // BRELLNX_COMMON_TERMINAL_TEXT_H_
