// What the end-to-end tests need from inside Windows, run under Wine:
//   wine_helper reasons                   the system's words for the failures they name
//   wine_helper hold PATH READY           holds PATH open, shared for reading only, and makes
//                                         READY; lets go once READY is removed
//   wine_helper status FILE PROGRAM ...   runs PROGRAM on this console, writes its exit
//                                         status into FILE as Windows gives it (Wine hands
//                                         on only the low byte to Linux), then keeps the
//                                         console as PROGRAM left it until it is ended

#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/system_error.h"
#include "platform/win32/win32_io.h"

namespace brellnx {
namespace {

int printReasons() {
  const struct {
    const char* key;
    std::string reason;
  } reasons[] = {
      {"no-such-file", systemReason(SystemFailure::kNoSuchFile)},
      {"no-such-directory", systemReason(SystemFailure::kNoSuchDirectory)},
      {"not-a-directory", systemReason(SystemFailure::kNotADirectory)},
      {"name-too-long", systemReason(SystemFailure::kNameTooLong)},
      {"is-a-directory", systemReason(SystemFailure::kIsADirectory)},
      {"access-denied", systemReason(SystemFailure::kAccessDenied)},
      {"disk-full", systemReason(SystemFailure::kDiskFull)},
      {"sharing-violation", windowsReason(ERROR_SHARING_VIOLATION)},
      // What a write into a pipe whose reader has gone fails with under Wine (Windows itself
      // says ERROR_NO_DATA).
      {"broken-pipe", windowsReason(ERROR_PIPE_NOT_CONNECTED)},
  };
  for (const auto& [key, reason] : reasons) std::printf("%s %s\n", key, reason.c_str());
  return 0;
}

int hold(const char* path, const char* ready) {
  const OwnedHandle file(CreateFileW(widePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return 2;
  CloseHandle(CreateFileW(widePath(ready).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                          FILE_ATTRIBUTE_NORMAL, nullptr));
  while (GetFileAttributesW(widePath(ready).c_str()) != INVALID_FILE_ATTRIBUTES) Sleep(20);
  return 0;
}

// The console's Ctrl-C reaches this process too; it waits for the program instead.
BOOL WINAPI keepWaiting(DWORD) { return TRUE; }

int runForStatus(const char* file, int count, char** words) {
  std::string commandLine;
  for (int i = 0; i < count; ++i) {
    if (i > 0) commandLine += ' ';
    commandLine += '"' + std::string(words[i]) + '"';
  }
  std::wstring wide = widePath(commandLine);
  SetConsoleCtrlHandler(keepWaiting, TRUE);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, wide.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                      &process)) {
    return 2;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  if (FILE* out = std::fopen(file, "wb")) {
    std::fprintf(out, "0x%08lX\n", status);
    std::fclose(out);
  }
  Sleep(INFINITE);
  return 0;
}

}  // namespace
}  // namespace brellnx

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "reasons" && argc == 2) return brellnx::printReasons();
  if (mode == "hold" && argc == 4) return brellnx::hold(argv[2], argv[3]);
  if (mode == "status" && argc >= 4) return brellnx::runForStatus(argv[2], argc - 3, argv + 3);
  std::fputs("usage: wine_helper reasons | hold PATH READY | status FILE PROGRAM ...\n", stderr);
  return 2;
}
