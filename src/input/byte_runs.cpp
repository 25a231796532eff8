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

// The high bit of each byte of `word` that is below `limit`, which is at most 128, and maybe of
// bytes after such a byte; none when no byte is. Subtracting `limit` from every byte borrows
// from the next byte only at a byte below it, and gives that byte its high bit; without one,
// no byte gains a high bit that it did not have.
Word bytesBelow(Word word, unsigned char limit) {
  return (word - kEachByte * limit) & ~word & kHighBits;
}

Word bytesEqual(Word word, char byte) { return bytesBelow(word ^ everyByte(byte), 1); }

// The run of bytes for which `inRun` holds. `outOfRun` gives a word that is 0 only when every
// byte of the word at hand is in the run. Four words at a time pass with one test while it is
// 0 for all of them, then one word at a time; a word for which it is not 0 is looked at byte by
// byte, and the run may go on through it.
template <typename OutOfRun, typename InRun>
std::size_t runIn(std::string_view text, OutOfRun outOfRun, InRun inRun) {
  constexpr std::size_t kBlock = 4 * sizeof(Word);
  std::size_t at = 0;
  for (;;) {
    while (at + kBlock <= text.size() &&
           (outOfRun(wordAt(text, at)) | outOfRun(wordAt(text, at + sizeof(Word))) |
            outOfRun(wordAt(text, at + 2 * sizeof(Word))) |
            outOfRun(wordAt(text, at + 3 * sizeof(Word)))) == 0) {
      at += kBlock;
    }
    while (at + sizeof(Word) <= text.size() && outOfRun(wordAt(text, at)) == 0) at += sizeof(Word);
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
      text, [all](Word word) { return word ^ all; }, [byte](char c) { return c == byte; });
}

std::size_t asciiRun(std::string_view text) {
  return runIn(
      text, [](Word word) { return word & kHighBits; },
      [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::size_t runWithout(const RunStops& stops, std::string_view text) {
  // A word passes at once when it holds no control byte and none of the other stops: a word of
  // letters, digits, spaces, signs or bytes from 128. One that holds a control byte that is no
  // stop, a TAB say, goes byte by byte. The other stops are told apart by their number, so that
  // the test of a word has no loop.
  const std::string_view others = stops.others();
  const auto inRun = [&stops](char c) { return !stops.holds(c); };
  const auto controls = [](Word word) { return bytesBelow(word, RunStops::kFirstPrintable); };
  switch (others.size()) {
    case 0:
      return runIn(text, controls, inRun);
    case 1:
      return runIn(
          text, [&](Word word) { return controls(word) | bytesEqual(word, others[0]); }, inRun);
    default:
      return runIn(
          text,
          [&](Word word) {
            return controls(word) | bytesEqual(word, others[0]) | bytesEqual(word, others[1]);
          },
          inRun);
  }
}

}  // namespace brellnx
