#ifndef BRELLNX_COMMON_SYSTEM_ERROR_H_
#define BRELLNX_COMMON_SYSTEM_ERROR_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/run_error.h"

namespace brellnx {

// The failure of a call on a file, in the one form every platform reports it:
// "cannot OPERATION 'PATH'PURPOSE: REASON NOTE", where the reason is the system's own text, one
// line, the purpose says more where the operation alone does not (" for writing"), and the note
// what stands in the way (see inTheWay). The error carries the call, the path and `kind`.
RunError systemError(std::string_view operation, const std::string& path, std::string_view reason,
                     std::optional<SystemFailure> kind, std::string_view purpose = {},
                     std::string_view note = {});

// What a look at one directory on the way to a file finds there: a directory; nothing, or
// nothing that can be reached (it lies past a file); something that is no directory; or
// nothing that it can tell (access refused).
enum class OnTheWay { kDirectory, kMissing, kNoDirectory, kUnknown };

// Why a file cannot be made at `path`, as `look` finds it on the way there, for a message's
// note: "(there is no directory 'a')" where "a" is the first directory on the way that is
// missing, "('a' is a file)" where "a" is there but no directory, "" where neither is found.
// `separators` are the platform's ("/", or "\\/" on Windows).
std::string inTheWay(const std::string& path, std::string_view separators,
                     const std::function<OnTheWay(const std::string& directory)>& look);

}  // namespace brellnx

#endif  // BRELLNX_COMMON_SYSTEM_ERROR_H_
