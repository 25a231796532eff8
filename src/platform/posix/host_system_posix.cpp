#include "platform/host_system.h"

namespace brellnx {

HostSystem hostSystem() { return HostSystem::kPosix; }

}  // namespace brellnx
