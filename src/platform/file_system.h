#ifndef BRELLNX_PLATFORM_FILE_SYSTEM_H_
#define BRELLNX_PLATFORM_FILE_SYSTEM_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/error.h"
#include "common/file_identity.h"
#include "platform/run_lock.h"

namespace brellnx {

// A file opened for reading only. Closed when destroyed.
class InputFile {
 public:
  virtual ~InputFile() = default;

  // The file as it was when it was opened, told by the open handle.
  virtual const FileStamp& stamp() const = 0;
  FileIdentity identity() const { return stamp().identity; }

  // Reads up to into.size() bytes into `into` and returns how many it read, which may be fewer
  // than asked for; 0 means no byte is left. Throws RunError on a read error.
  virtual std::size_t read(std::span<char> into) = 0;
};

// A file opened for writing only. Destroying an open file closes it and ignores any error;
// call close() to learn of one.
class OutputFile {
 public:
  virtual ~OutputFile() = default;

  // Which file the open handle writes.
  virtual FileIdentity identity() const = 0;

  // False when the path named something other than a regular file (a terminal, /dev/null, a
  // pipe such as /dev/stdout in a pipeline), which has no length to cut.
  virtual bool canBeCut() const = 0;

  // Cuts the file at its current position. Throws RunError.
  virtual void cutHere() = 0;

  // Writes all of `bytes`. When the file system takes fewer (no room left) or reports an error,
  // throws RunError; the bytes it did take stay in the file. Where the system reports no room,
  // a quota or an I/O error, the message says what the file now holds (see heldNote), as the
  // file itself tells it.
  virtual void write(std::string_view bytes) = 0;

  // Closes the file. Throws RunError when the system reports an error; the file is closed
  // either way.
  virtual void close() = 0;

  // --- Before the first cut: the screen's turn, and the guard against writing over an input ---

  // The file as the open handle told it when it was opened, before anything was cut or
  // written: which file, how long, and when it was last changed. No regular file where there
  // is nothing to compare (a device, a pipe, standard output's own file).
  virtual FileStamp openedStamp() const = 0;

  // The writer's own file opened again, for reading only and from its start, whatever name now
  // leads to it; nullptr where the system cannot (no /proc, a mode that refuses reading).
  virtual std::unique_ptr<InputFile> reopenForReading() = 0;

  // Tries once, without waiting, to take the lock by which runs that write this file take
  // turns: a byte-range lock far past any real end of the file, so that no reader of the
  // file's bytes meets it (a whole-file lock on a network share makes other readers' reads
  // fail). Held until close. What is not a regular file (a device, whose lock would hold
  // across the machine, or a FIFO) is never locked: kTaken at once.
  virtual LockTry tryLockForWriting() = 0;
};

// Where a screen's lock lies: one byte at 4 EiB, past the end of any real file, and within
// the signed 64-bit offsets that every file system and emulator takes.
inline constexpr std::uint64_t kScreenLockOffset = std::uint64_t{1} << 62;

// The file system as the program uses it. Abstract so that tests can record every call and
// make any of them fail. Every failure is a RunError naming the operation, the path and the
// system's reason.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens an existing file for reading only; never creates or changes anything.
  virtual std::unique_ptr<InputFile> openForReading(const std::string& path) = 0;

  // Opens the file at `path` for writing only, leaving an existing file's contents as they
  // are; a missing file is created empty first.
  virtual std::unique_ptr<OutputFile> openForWriting(const std::string& path) = 0;

  // Takes the steps that openForWriting(path) takes, in a way that changes nothing, and throws
  // the RunError that it would throw: an existing file is opened for writing as the run opens
  // it, without cutting it, and closed again with nothing written; for a missing file, whether
  // it could be made there is asked, with the files that earlier checks found the run would
  // make counted as there. What an open would change is not opened, and only whether the run
  // may write it is asked: a FIFO (its waiting reader would be handed an end of file) and a
  // file under a lease (the open starts breaking it). Returns a note, for the sysop, of what
  // the run meets there (a FIFO that it waits on for a reader, a lease that it waits on), or
  // "" when there is none. `opened` takes the identity of the file there, or none (a missing
  // file, a device, a FIFO).
  virtual std::string checkWritable(const std::string& path, FileIdentity& opened) = 0;

  // True when both paths name one regular file, so that the second screen written there
  // replaces the first. Where both exist, that is the same file (one device and inode, or one
  // volume and file index, whatever the names); where neither does, the same place once made:
  // "x", "./x" and "a/../x" are one, and on Windows letter case does not count. A device (the
  // null device twice, a terminal), a pipe or a directory is no such file, and neither is the
  // file that standard output writes: screens written there are appended in order, and both
  // stay. Changes nothing and never fails.
  virtual bool sameFile(const std::string& first, const std::string& second) = 0;

  // As sameFile(first, second) once a screen has been written at `first`: `written` is the file
  // that opening `first` gave (OutputFile::identity), which stands for what the name holds, so
  // that only `second` is looked at. Changes nothing and never fails.
  virtual bool sameFile(const FileIdentity& written, const std::string& second) = 0;

  // The file at `path` as it is now, or nullopt where there is none to look at. Changes
  // nothing and never fails.
  virtual std::optional<FileStamp> stampOf(const std::string& path) = 0;

  // What the process's standard output or standard error has open, so that a run can refuse
  // to write into its own input through either; no file where that cannot be told.
  enum class Stream { kOutput, kError };
  virtual FileIdentity standardStreamIdentity(Stream stream) = 0;

  // --- The guard against writing over an input through a standard stream ---

  // The file that standard output or standard error writes, as it is now: which file, how
  // long, when last changed; no regular file where that cannot be told.
  virtual FileStamp standardStreamStamp(Stream stream) = 0;

  // That file opened again, for reading only and from its start; nullptr where the system
  // cannot.
  virtual std::unique_ptr<InputFile> reopenStandardStream(Stream stream) = 0;

  // --- Mending an input file in place (brellnx --fix) ---
  // The mended file is written beside the original under a temporary name and put in its
  // place in one step, so that a reader sees the old file or the new one, never half of each.

  // What a mend must know of the file at `path` before it writes; nullopt where nothing is
  // there. Changes nothing.
  struct MendTarget {
    std::string path;  // the file itself: where a symbolic link at `path` leads in the end
    FileStamp stamp;
    bool regular = false;
    unsigned long long links = 1;  // its names (hard links)
    bool readOnly = false;         // its mode or attribute refuses writing, to its owner too
  };
  virtual std::optional<MendTarget> lookBeforeMending(const std::string& path) = 0;

  // Removes the file at `path` where there is one: the link itself where it is a symbolic
  // link. Throws RunError.
  virtual void removeLeftover(const std::string& path) = 0;

  // Creates `temporary`, failing where anything is there, with the mode of `original`; writes
  // all of `bytes`, flushes them to the disk and closes it. Keeps the original's owner and
  // group and its extended attributes (ACLs among them) where it can, and says which it could
  // not keep. On a failure or a stop it removes what it made, then throws.
  struct NotKept {
    bool owner = false;
    bool attributes = false;
    FileIdentity written;  // the file made, as its open handle told it
  };
  virtual NotKept writeReplacement(const std::string& temporary, std::string_view bytes,
                                   const std::string& original) = 0;

  // Puts `temporary` in the place of `path` in one step, and keeps the file that was there as
  // `backup`: a file at `backup` is replaced and never opened, a symbolic link there is
  // replaced and never followed, and a directory there is a failure. A failure leaves `path`
  // as it was. Throws RunError.
  virtual void replaceKeepingBackup(const std::string& path, const std::string& temporary,
                                    const std::string& backup) = 0;

  // Gives the file `from` the name `to`, where nothing has that name. Throws RunError.
  virtual void renameInput(const std::string& from, const std::string& to) = 0;

  // --- Mending: a replacement that was cut short, and names taken meanwhile ---

  // Where `backup` is a second name of the file at `path` (one identity), as a replacement
  // cut short between giving the old file its backup's name and putting the new one in its
  // place leaves it, removes that name only and returns true. Throws RunError.
  virtual bool dropBackupName(const std::string& path, const std::string& backup) = 0;

  // Which file the name `path` itself holds (a symbolic link is not followed), or nullopt
  // where nothing is there. Changes nothing and never fails.
  virtual std::optional<FileIdentity> identityOfName(const std::string& path) = 0;
};

// How bytes go to standard output: as they are (a screen's), or as text, whose line feeds end
// lines as the system's text streams end them (CR LF on Windows), as the console's do.
enum class StreamForm { kBytes, kText };

// Writes all of `bytes` to standard output's own open file, after what is already there and
// in order with it. Returns what failed, with the system's reason, or nullopt when all was
// written. A stop that ends a write that waits ends the call.
std::optional<FailedCall> writeToStandardOutput(std::string_view bytes, StreamForm form);

// The real file system of this machine.
std::unique_ptr<FileSystem> makeFileSystem();

// The device that takes and throws away all that is written to it: "/dev/null", "NUL".
extern const char kNullDevice[];

}  // namespace brellnx

#endif  // BRELLNX_PLATFORM_FILE_SYSTEM_H_
