#include "common/run_error.h"

#include "common/terminal_text.h"

namespace brellnx {

std::string quoted(const std::string& path) { return "'" + shownPath(path) + "'"; }

}  // namespace brellnx
