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
  const bool utf8 = current().utf8;
  std::string out;
  out.reserve(path.size());
  for (std::size_t at = 0; at < path.size(); ++at) {
    const auto c = static_cast<unsigned char>(path[at]);
    const bool encodedC1 =
        utf8 && c == 0xC2 && at + 1 < path.size() && isC1(static_cast<unsigned char>(path[at + 1]));
    if (isControl(c)) {
      appendCaret(out, c);
    } else if (encodedC1) {
      appendMeta(out, c);
      appendMeta(out, static_cast<unsigned char>(path[++at]));
    } else if (!utf8 && isC1(c)) {
      appendMeta(out, c);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string quoted(const std::string& path) { return "'" + shownPath(path) + "'"; }

}  // namespace brellnx
