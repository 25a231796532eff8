// The end-to-end tests' target when brellnx is a POSIX program: run here, or under the
// emulator of a cross build (qemu-user), with the C library's own words for its failures.

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "support/program.h"
#include "support/target.h"

namespace brellnx::test {
namespace {

class PosixTarget : public Target {
 public:
  std::vector<std::string> command() const override {
    std::vector<std::string> words = {BRELLNX_EMULATOR};
    words.push_back(BRELLNX_BINARY);
    return words;
  }

  std::vector<std::string> commandInterpreter() const override { return {}; }

  std::string paneCommand(const std::string& arguments) const override {
    return "sh -c 'echo $$ > pid; exec \"$@\"' sh " + programCommandLine() + arguments;
  }

  std::string paneStatus(Ending ending) const override {
    switch (ending) {
      case Ending::kComplete:
        return "0\n";
      case Ending::kFailed:
        return "1\n";
      case Ending::kBreak:
        return "130\n";  // as a shell shows a death by SIGINT
    }
    return "";
  }

  bool endedByBreak(const ProgramResult& result) const override { return result.signal == SIGINT; }

  std::string reason(SystemFailure failure) const override {
    switch (failure) {
      case SystemFailure::kNoSuchFile:
      case SystemFailure::kNoSuchDirectory:
        return std::strerror(ENOENT);
      case SystemFailure::kIsADirectory:
        return std::strerror(EISDIR);
      case SystemFailure::kAccessDenied:
        return std::strerror(EACCES);
      case SystemFailure::kDiskFull:
        return std::strerror(ENOSPC);
    }
    return "";
  }

  std::string reason(OtherFailure failure) const override {
    switch (failure) {
      case OtherFailure::kSharingViolation:
        return "";  // POSIX has no share modes
      case OtherFailure::kBrokenPipe:
        return std::strerror(EPIPE);
      case OtherFailure::kFileTooLarge:
        return std::strerror(EFBIG);
    }
    return "";
  }

  std::string lineEnd() const override { return "\n"; }

  std::string lacks(Feature feature) const override {
    switch (feature) {
      case Feature::kOrdinaryUser:
        return whyNoOrdinaryUser();
      case Feature::kRefusingModes:
        // Root passes by every file mode, so the row runs brellnx as nobody.
        return geteuid() == 0 ? whyNoOrdinaryUser() : "";
      case Feature::kShareModes:
        return "POSIX has no share modes: a file that another program holds open can be written";
      case Feature::kCaseInsensitiveNames:
        return "letter case tells POSIX names apart";
      case Feature::kWindowsPaths:
        return "a backslash or a colon is an ordinary character of a POSIX name";
      case Feature::kBatchFiles:
        return "a POSIX system has no cmd to run a Windows batch file";
      default:
        return "";
    }
  }

  std::string nativePath(const std::string& path) const override { return path; }

  std::vector<std::string> nullDevicePaths() const override { return {"/dev/null"}; }

  int shownColour(int colour) const override { return sgrForeground(colour); }
  bool showsBlack(int sgr) const override { return sgr == 40; }

  std::shared_ptr<void> holdOpen(const std::string&, const std::string&) const override {
    return nullptr;
  }
};

}  // namespace

const Target& target() {
  static const PosixTarget posix;
  return posix;
}

}  // namespace brellnx::test
