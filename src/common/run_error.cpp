#include "common/run_error.h"

namespace brellnx {

std::string quoted(const std::string& path) {
  // Appended piece by piece: g++ 12 at -O3 misreads "'" + path + "'" as an overlapping copy.
  std::string text;
  text.reserve(path.size() + 2);
  text += '\'';
  text += path;
  text += '\'';
  return text;
}

}  // namespace brellnx
