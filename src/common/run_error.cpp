#include "common/run_error.h"

namespace brellnx {

std::string quoted(const std::string& path) { return "'" + path + "'"; }

}  // namespace brellnx
