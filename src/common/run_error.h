#ifndef BRELLNX_COMMON_RUN_ERROR_H_
#define BRELLNX_COMMON_RUN_ERROR_H_

#include <stdexcept>
#include <string>

namespace brellnx {

// The one kind of failure every stage raises. It travels straight up to the run's error trap,
// which ends the run; nothing recovers from it on the way. The message says what failed and
// why, in the form the program prints after "brellnx: ".
class RunError : public std::runtime_error {
 public:
  explicit RunError(const std::string& message) : std::runtime_error(message) {}
};

// Quotes a path for a message: 'out/news.txt'.
std::string quoted(const std::string& path);

}  // namespace brellnx

#endif  // BRELLNX_COMMON_RUN_ERROR_H_
