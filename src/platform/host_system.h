#ifndef BRELLNX_PLATFORM_HOST_SYSTEM_H_
#define BRELLNX_PLATFORM_HOST_SYSTEM_H_

namespace brellnx {

// Which kind of system the program runs on, where what it tells the sysop depends on it: the
// commands that mend an input file are the shell's on POSIX and PowerShell's on Windows, and
// the advice must work in the system it is given on.
enum class HostSystem { kPosix, kWindows };
HostSystem hostSystem();

// True when a backslash and a drive letter ("C:") are ordinary characters of a file's name
// here, as on POSIX; false where they belong to a path's syntax, as on Windows.
inline bool windowsPathsAreNames() { return hostSystem() == HostSystem::kPosix; }

}  // namespace brellnx

#endif  // BRELLNX_PLATFORM_HOST_SYSTEM_H_
