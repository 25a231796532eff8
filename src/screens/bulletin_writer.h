#ifndef BRELLNX_SCREENS_BULLETIN_WRITER_H_
#define BRELLNX_SCREENS_BULLETIN_WRITER_H_

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace brellnx {

// Writes one screen file byte for byte: the file ends up holding exactly the texts given,
// each writeLine followed by CR LF, and nothing else. Bytes are collected in a 512-byte
// buffer, so the file system sees only writes of exactly 512 bytes while the writer is open
// and the rest at close. An existing file keeps its old contents until the first flush of the
// buffer, which cuts it first. What is not a regular file (a terminal, /dev/null, a pipe) is
// written without the cut. Every failure is a RunError; after a failed flush the file is
// closed at once, keeping what the file system took.
//
// Called with the identity of the file just opened, before anything is cut or written, so that
// a screen path that names an input can be refused: what it throws, the opening throws, and
// the file is closed unchanged.
using RefuseOpened = std::function<void(const FileIdentity& opened)>;

// Throws the RunError that opening a BulletinWriter on `path` would throw, taking the same
// steps in a way that changes nothing (FileSystem::checkWritable), and returns its note. An
// existing file that the check opened is shown to `refuse` as the run's would be.
std::string checkScreenPath(FileSystem& files, const std::string& path,
                            const RefuseOpened& refuse = {});

class BulletinWriter {
 public:
  static constexpr std::size_t kBufferSize = 512;

  // Opens `path` for writing through `files`, which must outlive the writer; creates it empty
  // when it is missing. Refuses an empty path and a DOS device name with a colon ("COM3:",
  // "nul.txt:"), on every platform alike.
  BulletinWriter(FileSystem& files, const std::string& path, const RefuseOpened& refuse = {});
  BulletinWriter(const BulletinWriter&) = delete;
  BulletinWriter& operator=(const BulletinWriter&) = delete;

  // Closes a writer still open, as close() would, but ignores any error, and a stop that
  // ends a write that waits.
  ~BulletinWriter();

  // write, writeLine and close are for an open writer only.
  void write(std::string_view text);
  void writeLine(std::string_view text);
  void close();

  // Which file the writer opened, as its open handle told it; known after close too.
  const FileIdentity& opened() const { return opened_; }

 private:
  void flush();

  std::unique_ptr<OutputFile> file_;
  FileIdentity opened_;
  std::array<char, kBufferSize> buffer_;
  std::size_t used_ = 0;
  bool cutPending_ = true;
};

}  // namespace brellnx

#endif  // BRELLNX_SCREENS_BULLETIN_WRITER_H_
