#ifndef BRELLNX_INPUT_CONFIGURATION_H_
#define BRELLNX_INPUT_CONFIGURATION_H_

#include "common/run_state.h"
#include "common/stops.h"
#include "platform/file_system.h"

namespace brellnx {

inline constexpr char kConfigurationFile[] = "brellnx.cfg";

// Reads the five items of the configuration file in the current directory into
// state.config: the board's name, a spare item, the two screen paths and the "Scores from"
// text. Nothing after the fifth item is read, and no item's content is tested. Looks for a
// break before each item.
void readConfiguration(RunState& state, FileSystem& files, StopCheck& stops);

}  // namespace brellnx

#endif  // BRELLNX_INPUT_CONFIGURATION_H_
