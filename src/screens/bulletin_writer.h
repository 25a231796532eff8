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
// and the rest at close. An existing file keeps its old contents until the first of those
// hand-overs, which cuts it first. What is not a regular file (a terminal, /dev/null, a pipe)
// is written without the cut. Every failure is a RunError; after a failed hand-over the file is
// closed at once, keeping what the file system took.
//
// What refuses the file once it is open, before anything is cut or written (an input named as
// a screen): it is told the opened file's identity, and what it throws, opening throws, the
// file closed as it was.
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
  void handOver();

  std::unique_ptr<OutputFile> file_;
  FileIdentity opened_;
  std::array<char, kBufferSize> buffer_;
  std::size_t used_ = 0;
  bool cutPending_ = true;
};

}  // namespace brellnx

#endif  // BRELLNX_SCREENS_BULLETIN_WRITER_H_
