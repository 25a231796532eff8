#ifndef BRELLNX_INPUT_BYTE_RUNS_H_
#define BRELLNX_INPUT_BYTE_RUNS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace brellnx {

// The length of the run of bytes of one kind that a text starts with, for the scans that pass
// over long stretches of a file: a run of NUL bytes, of spaces or of line feeds, a line of
// letters. Eight bytes are looked at in one step, so that an input is scanned about as fast as
// it is read; the result is what a loop over the bytes gives, on any system and byte order.

// The run of bytes equal to `byte`.
std::size_t runOf(char byte, std::string_view text);

// The run of ASCII bytes (below 128).
std::size_t asciiRun(std::string_view text);

// The bytes that end a run of runWithout, sorted out once: the control bytes (below 32) among
// them, which one test finds among eight bytes at once, and at most two others.
class RunStops {
 public:
  // A third byte from 32 up fails, in a constant when it is compiled.
  constexpr explicit RunStops(std::string_view stops) {
    for (const char stop : stops) {
      const auto byte = static_cast<unsigned char>(stop);
      if (byte < kFirstPrintable) {
        controls_ |= std::uint32_t{1} << byte;
      } else {
        others_.at(otherCount_++) = stop;
      }
    }
  }

  static constexpr unsigned char kFirstPrintable = 32;

  bool holds(char byte) const {
    const auto value = static_cast<unsigned char>(byte);
    if (value < kFirstPrintable) return ((controls_ >> value) & 1) != 0;
    return others().find(byte) != std::string_view::npos;
  }

  // The stops from 32 up.
  std::string_view others() const { return {others_.data(), otherCount_}; }

 private:
  std::uint32_t controls_ = 0;
  std::array<char, 2> others_{};
  std::size_t otherCount_ = 0;
};

// The run of bytes other than `stops`.
std::size_t runWithout(const RunStops& stops, std::string_view text);

}  // namespace brellnx

#endif  // BRELLNX_INPUT_BYTE_RUNS_H_
