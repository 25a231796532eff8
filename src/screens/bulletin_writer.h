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
// A file about to be written, before anything is cut or written to it, as the guard against
// writing over an input looks at it: a screen's file just opened by the run (its own open
// file), by a check (the file at its path), or a standard stream's file.
class WrittenFile {
 public:
  virtual ~WrittenFile() = default;
  // Which file it is, as its handle or its name tells it.
  virtual FileIdentity identity() const = 0;
  // Its length and time now; no regular file where there is nothing to compare.
  virtual FileStamp stamp() const = 0;
  // Its bytes from the start, or nullptr where they cannot be read.
  virtual std::unique_ptr<InputFile> reopenForReading() = 0;
};

// True when `written` holds just what the input at `inputPath` holds now, `inputNow` being
// that input as it is now: for two views of one file that no identity tells apart (a case
// variant on a file system that makes up inode numbers, an overlay's lower directory, a FUSE
// mirror). Told apart by length first, which costs nothing, as a screen and an input differ
// in length in every real run; only at one length are the bytes compared, the input's read
// afresh by name. Where `written` cannot be read, one length and one time count as one file.
// Empty files are never one: they hold nothing to lose, and are all alike.
bool holdsTheInput(WrittenFile& written, const FileStamp& inputNow, const std::string& inputPath,
                   FileSystem& files);

// Called with the file just opened, before anything is cut or written, so that a screen path
// that names an input can be refused: what it throws, the opening throws, and the file is
// closed unchanged.
using RefuseOpened = std::function<void(WrittenFile& opened)>;

// Called with the file just opened, after `refuse` and before anything is cut or written, to
// wait for this run's turn at it (OutputFile::tryLockForWriting); what it throws, the opening
// throws, and the file is closed unchanged. A check takes no turn.
using TakeTurn = std::function<void(OutputFile& opened)>;

// Throws the RunError that opening a BulletinWriter on `path` would throw, taking the same
// steps in a way that changes nothing (FileSystem::checkWritable), and returns its note. An
// existing file that the check opened is shown to `refuse`, as the file at `path`, as the
// run's would be.
std::string checkScreenPath(FileSystem& files, const std::string& path,
                            const RefuseOpened& refuse = {});

class BulletinWriter {
 public:
  static constexpr std::size_t kBufferSize = 512;

  // Opens `path` for writing through `files`, which must outlive the writer; creates it empty
  // when it is missing. Refuses an empty path and a DOS device name with a colon ("COM3:",
  // "nul.txt:"), on every platform alike.
  BulletinWriter(FileSystem& files, const std::string& path, const RefuseOpened& refuse = {},
                 const TakeTurn& turn = {});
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
