#include "input/byte_runs.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace brellnx {
namespace {

// Eight bytes as one number. Every test on it below looks at each byte alone (no carry or
// borrow reaches a byte from another one but through a byte that the test finds anyway), so
// the byte order does not matter.
using Word = std::uint64_t;
constexpr Word kEachByte = 0x0101010101010101;  // times a byte: that byte in every place
constexpr Word kHighBits = 0x8080808080808080;

Word wordAt(std::string_view text, std::size_t at) {
  Word word;
  std::memcpy(&word, text.data() + at, sizeof word);
  return word;
}

Word everyByte(char byte) { return kEachByte * static_cast<unsigned char>(byte); }

// True when a byte of `word` is below `limit`, which is at most 128. Subtracting `limit` from
// every byte borrows from the next byte only at a byte below it, and gives that byte its high
// bit; without one, no byte gains a high bit that it did not have.
bool holdsBelow(Word word, unsigned char limit) {
  return ((word - kEachByte * limit) & ~word & kHighBits) != 0;
}

bool holdsByte(Word word, char byte) { return holdsBelow(word ^ everyByte(byte), 1); }

// The run of bytes for which `inRun` holds. Whole words pass at once while `wordInRun` holds,
// which it may only do for a word whose bytes are all in the run; a word for which it does
// not is looked at byte by byte, and the run may go on through it.
template <typename WordInRun, typename InRun>
std::size_t runIn(std::string_view text, WordInRun wordInRun, InRun inRun) {
  std::size_t at = 0;
  for (;;) {
    while (at + sizeof(Word) <= text.size() && wordInRun(wordAt(text, at))) at += sizeof(Word);
    const std::size_t wordEnd = std::min(text.size(), at + sizeof(Word));
    for (; at < wordEnd; ++at) {
      if (!inRun(text[at])) return at;
    }
    if (at == text.size()) return at;
  }
}

}  // namespace

std::size_t runOf(char byte, std::string_view text) {
  const Word all = everyByte(byte);
  return runIn(
      text, [all](Word word) { return word == all; }, [byte](char c) { return c == byte; });
}

std::size_t asciiRun(std::string_view text) {
  return runIn(
      text, [](Word word) { return (word & kHighBits) == 0; },
      [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::size_t runWithout(const RunStops& stops, std::string_view text) {
  // A word passes at once when it holds no control byte and none of the other stops: a word of
  // letters, digits, spaces, signs or bytes from 128. One that holds a control byte that is no
  // stop, a TAB say, goes byte by byte.
  const std::string_view others = stops.others();
  return runIn(
      text,
      [others](Word word) {
        if (holdsBelow(word, RunStops::kFirstPrintable)) return false;
        for (const char stop : others) {
          if (holdsByte(word, stop)) return false;
        }
        return true;
      },
      [&stops](char c) { return !stops.holds(c); });
}

}  // namespace brellnx
