#ifndef BRELLNX_INPUT_MISSING_INPUT_H_
#define BRELLNX_INPUT_MISSING_INPUT_H_

#include <functional>
#include <string>

#include "platform/current_directory.h"

namespace brellnx {

// Runs `read`, which opens the input file `name` in the current directory and reads it. When
// it fails while `name` is missing from `directory`, the failure says where the file was
// looked for instead: "cannot open 'brellnx.cfg' in '/home/bbs': No such file or directory",
// and, where letter case tells names apart, which names there differ from it in letter case
// alone ("'BRELLNX.CFG' is there, ..."). Any other failure, and a failure whose file is there
// or whose directory cannot be listed, passes as it is.
void readInputFile(const std::string& name, CurrentDirectory& directory,
                   const std::function<void()>& read);

// The name that stands in `directory` where the input `name` is missing, and that brellnx
// --fix gives back its own name: the name with the extension that an editor added
// ("brellnx.dat.txt"), or, where letter case tells names apart, the one name that differs from
// it in letter case alone. "" when there is none, or several of the latter.
std::string editorsName(const std::string& name, CurrentDirectory& directory);

}  // namespace brellnx

#endif  // BRELLNX_INPUT_MISSING_INPUT_H_
