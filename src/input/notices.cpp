#include "input/notices.h"

namespace brellnx {

std::string loneLineFeeds(std::size_t line) {
  return "line " + std::to_string(line) +
         " holds line feeds without carriage returns, so its lines read as one; save the file "
         "with CR LF line ends";
}

}  // namespace brellnx
