#ifndef BRELLNX_COMMON_MAKER_H_
#define BRELLNX_COMMON_MAKER_H_

namespace brellnx {

// The maker's own board, named in the console banner and in the screens' credit line.
inline constexpr char kMakerTelephone[] = "(555) 555-0142";

}  // namespace brellnx

#endif  // BRELLNX_COMMON_MAKER_H_
