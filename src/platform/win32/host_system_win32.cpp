#include "platform/host_system.h"

namespace brellnx {

HostSystem hostSystem() { return HostSystem::kWindows; }

}  // namespace brellnx
