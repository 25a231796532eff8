// What the end-to-end tests need from inside Windows, run under Wine:
//   wine_helper reasons                   the system's words for the failures they name
//   wine_helper hold PATH READY           holds PATH open, shared for reading only, and makes
//                                         READY; lets go once READY is removed
//   wine_helper pipe NAME READY WAITING RECEIVED
//                                         serves the named pipe \\.\pipe\NAME with room for
//                                         one byte, and never reads it; makes READY once it
//                                         is there and WAITING once a write waits in it;
//                                         once READY is removed, writes what it was sent
//                                         into RECEIVED and ends
//   wine_helper runlock DIR READY         takes the run lock of directory DIR as a run in
//                                         it takes it, and makes READY; lets go once READY
//                                         is removed
//   wine_helper status FILE TITLE PROGRAM ...
//                                         runs PROGRAM on this console, writes its exit
//                                         status into FILE as Windows gives it (Wine hands
//                                         on only the low byte to Linux), gives the console
//                                         the title TITLE, then keeps the console as PROGRAM
//                                         left it until it is ended

#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/run_lock.h"
#include "platform/system_failure.h"
#include "platform/win32/win32_io.h"

namespace brellnx::test {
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

// The files by which the test and the helper tell each other where they are.
void makeFile(const char* path) {
  CloseHandle(CreateFileW(widePath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                          FILE_ATTRIBUTE_NORMAL, nullptr));
}

bool exists(const char* path) {
  return GetFileAttributesW(widePath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

int hold(const char* path, const char* ready) {
  const OwnedHandle file(CreateFileW(widePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return 2;
  makeFile(ready);
  while (exists(ready)) Sleep(20);
  return 0;
}

// The run's own lock, so that its name is the one a run makes of the directory.
int holdRunLock(const char* dir, const char* ready) {
  if (!SetCurrentDirectoryW(widePath(dir).c_str())) return 2;
  const auto lock = makeRunLock();
  if (lock->tryLock().result != LockTry::Result::kTaken) return 2;
  makeFile(ready);
  while (exists(ready)) Sleep(20);
  return 0;
}

// What has come into `pipe` and is still there, without waiting for more.
std::string unread(HANDLE pipe) {
  std::string bytes;
  DWORD ready = 0;
  while (PeekNamedPipe(pipe, nullptr, 0, nullptr, &ready, nullptr) && ready > 0) {
    std::string chunk(ready, '\0');
    OVERLAPPED reading{};
    DWORD got = 0;
    if (!ReadFile(pipe, chunk.data(), ready, nullptr, &reading) &&
        GetLastError() != ERROR_IO_PENDING) {
      break;
    }
    if (!GetOverlappedResult(pipe, &reading, &got, TRUE)) break;
    bytes.append(chunk, 0, got);
  }
  return bytes;
}

// Every opening gets an instance of its own, all listening from the start, so that the
// opening that writes finds one free right after the one that checks the path. A write into
// one waits as soon as it is more than a byte.
int servePipe(const char* name, const char* ready, const char* waiting, const char* received) {
  constexpr int kInstances = 4;
  const std::wstring path = L"\\\\.\\pipe\\" + widePath(name);
  // The handles close as the process ends.
  HANDLE instances[kInstances];
  OVERLAPPED connecting[kInstances] = {};
  for (int i = 0; i < kInstances; ++i) {
    instances[i] = CreateNamedPipeW(path.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED,
                                    PIPE_TYPE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
                                    kInstances, 1, 1, 0, nullptr);
    if (instances[i] == INVALID_HANDLE_VALUE) return 2;
    connecting[i].hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ConnectNamedPipe(instances[i], &connecting[i]);
  }
  makeFile(ready);
  // A write that waits shows what it hands over as there to be read.
  for (bool told = false; exists(ready); Sleep(10)) {
    for (const HANDLE pipe : instances) {
      DWORD sent = 0;
      if (!told && PeekNamedPipe(pipe, nullptr, 0, nullptr, &sent, nullptr) && sent > 1) {
        makeFile(waiting);
        told = true;
      }
    }
  }
  std::string bytes;
  for (const HANDLE pipe : instances) bytes += unread(pipe);
  FILE* out = std::fopen(received, "wb");
  if (!out) return 2;
  std::fwrite(bytes.data(), 1, bytes.size(), out);
  std::fclose(out);
  return 0;
}

// The console's Ctrl-C reaches this process too; it waits for the program instead.
BOOL WINAPI keepWaiting(DWORD) { return TRUE; }

int runForStatus(const char* file, const char* title, int count, char** words) {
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
  // Wine's console hands the title on to its terminal after all that the program drew there.
  SetConsoleTitleW(widePath(title).c_str());
  Sleep(INFINITE);
  return 0;
}

}  // namespace
}  // namespace brellnx::test

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "reasons" && argc == 2) return brellnx::test::printReasons();
  if (mode == "hold" && argc == 4) return brellnx::test::hold(argv[2], argv[3]);
  if (mode == "runlock" && argc == 4) return brellnx::test::holdRunLock(argv[2], argv[3]);
  if (mode == "pipe" && argc == 6) {
    return brellnx::test::servePipe(argv[2], argv[3], argv[4], argv[5]);
  }
  if (mode == "status" && argc >= 5) {
    return brellnx::test::runForStatus(argv[2], argv[3], argc - 4, argv + 4);
  }
  std::fputs(
      "usage: wine_helper reasons | hold PATH READY | pipe NAME READY WAITING RECEIVED | runlock "
      "DIR READY | status FILE TITLE PROGRAM ...\n",
      stderr);
  return 2;
}
