#ifndef BRELLNX_COMMON_FIXED_TEXT_H_
#define BRELLNX_COMMON_FIXED_TEXT_H_

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace brellnx {

// A text of exactly N characters, so that the screens' columns line up whatever was stored.
// Storing a shorter value pads it on the right with spaces; a longer one keeps its first N
// characters. Reading yields all N characters, trailing spaces included.
template <std::size_t N>
class FixedText {
 public:
  FixedText() { chars_.fill(' '); }
  explicit FixedText(std::string_view value) { store(value); }

  void store(std::string_view value) {
    const std::size_t kept = std::min(value.size(), N);
    std::copy_n(value.begin(), kept, chars_.begin());
    std::fill(chars_.begin() + kept, chars_.end(), ' ');
  }

  std::string_view view() const { return {chars_.data(), N}; }
  static constexpr std::size_t width() { return N; }

  friend bool operator==(const FixedText&, const FixedText&) = default;

 private:
  std::array<char, N> chars_;
};

}  // namespace brellnx

#endif  // BRELLNX_COMMON_FIXED_TEXT_H_
