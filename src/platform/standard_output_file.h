#ifndef BRELLNX_PLATFORM_STANDARD_OUTPUT_FILE_H_
#define BRELLNX_PLATFORM_STANDARD_OUTPUT_FILE_H_

#include <memory>
#include <string>
#include <string_view>

#include "common/error.h"
#include "platform/file_system.h"

namespace brellnx {

// A screen whose path names the file that standard output already writes (brellnx >
// preview.txt): it goes through standard output's own open file, after what the console put
// there and in order with it. A second opening would start at the file's beginning, and the
// cut would throw away what was there. Each platform's file system hands one out when the
// path and standard output are one file.
class StandardOutputFile : public OutputFile {
 public:
  StandardOutputFile(std::string path, FileIdentity identity)
      : path_(std::move(path)), identity_(std::move(identity)) {}

  FileIdentity identity() const override { return identity_; }
  bool canBeCut() const override { return false; }
  void cutHere() override {}
  void write(std::string_view bytes) override;
  void close() override {}  // standard output stays open for the console's texts

  // Standard output is compared with the inputs, by content too, before anything is read or
  // written (standardStreamOnAnInput); here there is nothing more to compare, and nothing to
  // lock: it is only ever appended to, never cut.
  FileStamp openedStamp() const override { return {}; }
  std::unique_ptr<InputFile> reopenForReading() override { return nullptr; }
  LockTry tryLockForWriting() override { return {LockTry::Result::kTaken, {}}; }

 private:
  std::string path_;
  FileIdentity identity_;
};

// The failure of a write to standard output itself, where the console's and --check's texts
// go: "cannot write to standard output: REASON".
RunError standardOutputError(const FailedCall& failed);

// Writes `bytes` to standard output as text, or throws standardOutputError.
void writeStandardOutputOrFail(std::string_view bytes);

}  // namespace brellnx

#endif  // BRELLNX_PLATFORM_STANDARD_OUTPUT_FILE_H_
