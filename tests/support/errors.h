#ifndef BRELLNX_TESTS_SUPPORT_ERRORS_H_
#define BRELLNX_TESTS_SUPPORT_ERRORS_H_

#include <functional>
#include <optional>
#include <string>

#include "common/error.h"

namespace brellnx::test {

// The RunError that `call` throws, or none when it returns. Any other exception goes on.
inline std::optional<RunError> runErrorOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const RunError& error) {
    return error;
  }
  return std::nullopt;
}

// The message of the RunError that `call` throws, or "" when it returns.
inline std::string messageOf(const std::function<void()>& call) {
  const std::optional<RunError> error = runErrorOf(call);
  return error ? error->what() : "";
}

}  // namespace brellnx::test

#endif  // BRELLNX_TESTS_SUPPORT_ERRORS_H_
