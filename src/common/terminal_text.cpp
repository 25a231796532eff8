#include "common/terminal_text.h"

#include <utility>

#include "common/code_page_437.h"

namespace brellnx {
namespace {

struct Known {
  TerminalCharacters characters;
  std::function<TerminalCharacters()> find;  // empty once asked
};

Known& known() {
  static Known terminal;
  return terminal;
}

const TerminalCharacters& current() {
  Known& terminal = known();
  if (terminal.find) {
    terminal.characters = std::exchange(terminal.find, nullptr)();
  }
  return terminal.characters;
}

bool isControl(unsigned char c) { return c < 0x20 || c == 0x7F; }
bool isC1(unsigned char c) { return c >= 0x80 && c < 0xA0; }

// "^[" for ESC, "^?" for DEL, as a terminal's own echo shows them.
void appendCaret(std::string& out, unsigned char c) {
  out += '^';
  out += c == 0x7F ? '?' : static_cast<char>(c + 0x40);
}

// "M-^[" for 0x9B: the byte's low seven bits with "M-" before them.
void appendMeta(std::string& out, unsigned char c) {
  out += "M-";
  const auto low = static_cast<unsigned char>(c & 0x7F);
  if (isControl(low)) {
    appendCaret(out, low);
  } else {
    out += static_cast<char>(low);
  }
}

// A path's shown text in single quotes, `more` before the closing one, with each single
// quote in it closed, escaped and opened again, as a shell reads it.
std::string quotedPathText(std::string_view shown, std::string_view more) {
  std::string text = "'";
  for (const char c : shown) {
    if (c == '\'') {
      text += "'\\''";
    } else {
      text += c;
    }
  }
  text += more;
  text += '\'';
  return text;
}

}  // namespace

void setTerminalCharacters(TerminalCharacters characters) {
  known() = {std::move(characters), nullptr};
}

void findTerminalCharactersWhenNeeded(std::function<TerminalCharacters()> find) {
  known().find = std::move(find);
}

std::string shownData(std::string_view text) {
  const TerminalCharacters& terminal = current();
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (isControl(c)) {
      if (terminal.utf8) {
        appendUtf8(out, codePage437Glyph(c));
      } else {
        appendCaret(out, c);
      }
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (terminal.showsCodePage437) {
      // The whole run of the upper half at once: a console's conversion is a call per piece.
      std::size_t end = at;
      while (end < text.size() && static_cast<unsigned char>(text[end]) >= 0x80) ++end;
      out += terminal.fromCodePage437(text.substr(at, end - at));
      at = end - 1;
    } else if (isC1(c)) {
      appendMeta(out, c);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string shownPath(std::string_view path) {
  const TerminalCharacters& terminal = current();
  std::string out;
  out.reserve(path.size());
  for (std::size_t at = 0; at < path.size();) {
    const auto c = static_cast<unsigned char>(path[at]);
    if (isControl(c)) {
      appendCaret(out, c);
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (terminal.utf8) {
      // A whole character goes out as it stands, but for a C1 code (0xC2 then 128 to 159),
      // which acts on the terminal; any other byte would reach it as no character, or as one
      // that the file's name does not hold, and a terminal may drop it.
      const std::size_t length = utf8SequenceLength(path.substr(at));
      if (length > 0 && !(c == 0xC2 && isC1(static_cast<unsigned char>(path[at + 1])))) {
        out += path.substr(at, length);
        at += length;
        continue;
      }
      appendMeta(out, c);
    } else if (terminal.showsCodePage437 && !isC1(c)) {
      // A console that shows the upper half as letters.
      out += static_cast<char>(c);
    } else {
      // Where the terminal's character set is unknown (the C locale), no byte above 127 is
      // taken for a character.
      appendMeta(out, c);
    }
    ++at;
  }
  return out;
}

std::string quoted(const std::string& path) { return quotedPathText(shownPath(path), ""); }

std::string quotedStart(std::string_view path, std::size_t most) {
  if (path.size() <= most) return quotedPathText(shownPath(path), "");
  // The cut moves back to the start of a character that it would split.
  std::size_t cut = most;
  for (std::size_t back = 1; back <= 3 && back <= most; ++back) {
    const std::size_t start = most - back;
    if (utf8SequenceLength(path.substr(start)) > back) {
      cut = start;
      break;
    }
    if ((static_cast<unsigned char>(path[start]) & 0xC0) != 0x80) break;
  }
  return quotedPathText(shownPath(path.substr(0, cut)), "...");
}

}  // namespace brellnx
