#ifndef BRELLNX_TESTS_SUPPORT_FAKE_FILE_SYSTEM_H_
#define BRELLNX_TESTS_SUPPORT_FAKE_FILE_SYSTEM_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace brellnx::test {

// An in-memory file system that records every call and can be told to fail.
class FakeFileSystem : public FileSystem {
 public:
  struct File {
    std::string bytes;
    bool device = false;
    std::int64_t modified = 0;
    std::uint64_t made = 0;  // which writeReplacement made it, counting from 1; 0 for others
  };

  std::map<std::string, File> files;

  // Reading: hands out at most this many bytes per read, whatever the caller asks for.
  std::size_t readChunk = 512;
  // Reading: a read error once this many bytes of a file have been read.
  std::optional<std::size_t> readErrorAfter;

  // Writing: the file system takes no more than this many bytes in all (then the disk is full).
  std::optional<std::size_t> roomLeft;
  // Writing: close reports an error.
  bool failClose = false;
  // Checking a path for writing: what only the run can find there, by path (a FIFO that
  // nothing reads yet, say); checkWritable returns it.
  std::map<std::string, std::string> writableNotes;

  // Called before each open, read, cut and write, with the call as "open-read NAME", "read",
  // "open-write NAME", "cut" or "write N"; what it throws, the call throws, having done
  // nothing (a stop that ends a call that waits, say).
  std::function<void(const std::string& call)> beforeCall;

  // Everything that happened, in order: "open-read NAME", "read N", "open-write NAME",
  // "create NAME", "cut", "write N", "close", "close-read".
  std::vector<std::string> calls;
  int openFiles = 0;
  int mostOpenAtOnce = 0;

  std::unique_ptr<InputFile> openForReading(const std::string& path) override;
  std::unique_ptr<OutputFile> openForWriting(const std::string& path) override;
  std::string checkWritable(const std::string& path, FileIdentity& opened) override;
  bool sameFile(const std::string& first, const std::string& second) override {
    return first == second;
  }
  bool sameFile(const FileIdentity& written, const std::string& second) override {
    return files.contains(second) && isOneFile(written, identityOf(second));
  }
  std::optional<FileStamp> stampOf(const std::string& path) override;
  // Standard output and standard error write no file here, as on a terminal.
  FileIdentity standardStreamIdentity(Stream) override { return {}; }

  // A file is told by its path's text here: one path, one file.
  FileIdentity identityOf(const std::string& path) const;

  // --- Other views of one file, the screens' turns, and the content guard ---

  // A path that leads to another path's file through another file system (an overlay's lower
  // directory, a FUSE mirror): the same bytes under another identity.
  std::map<std::string, std::string> otherViews;
  // Opening a writer's own file again for reading fails (no /proc, a mode that refuses it).
  bool reopenRefused = false;
  // What each try for a screen's lock finds, in order; kTaken once they are used up.
  std::vector<LockTry> lockTries;
  int locksTaken = 0;
  // The file in `files` that standard output or standard error writes through another view,
  // by stream.
  std::map<Stream, std::string> streamViews;

  FileStamp standardStreamStamp(Stream stream) override;
  std::unique_ptr<InputFile> reopenStandardStream(Stream stream) override;
  // The path whose file `path` leads to, and the identity that this view gives it.
  const std::string& fileBehind(const std::string& path) const;
  FileIdentity viewIdentity(const std::string& path) const;
  // A reader of `path`'s bytes now, recorded as `call`.
  std::unique_ptr<InputFile> readerOf(const std::string& path, const std::string& call);

  // --- Mending an input file ---
  // Files with more than one name, by path, and read-only ones; a symbolic link's target by
  // the link's path. Each mending call is recorded as "look NAME", "remove NAME",
  // "write-replacement NAME", "replace NAME keeping BACKUP", "rename FROM TO".
  std::map<std::string, unsigned long long> links;
  std::set<std::string> readOnly;
  std::map<std::string, std::string> symbolicLinks;
  // What writeReplacement says it could not keep.
  NotKept notKept;
  std::optional<MendTarget> lookBeforeMending(const std::string& path) override;
  void removeLeftover(const std::string& path) override;
  NotKept writeReplacement(const std::string& temporary, std::string_view bytes,
                           const std::string& original) override;
  void replaceKeepingBackup(const std::string& path, const std::string& temporary,
                            const std::string& backup) override;
  void renameInput(const std::string& from, const std::string& to) override;
  // A backup that is a second name of its file, as "brellnx.dat.bak" in `links` of 2 with the
  // same bytes: recorded as "drop NAME".
  bool dropBackupName(const std::string& path, const std::string& backup) override;
  // Called by identityOfName first: what a name holds may be changed there meanwhile.
  std::function<void(const std::string& path)> beforeIdentityOfName;
  std::optional<FileIdentity> identityOfName(const std::string& path) override;
  std::uint64_t replacementsMade = 0;
  // The identity of a name's file, told apart from another file made under the same name.
  FileIdentity identityOfMade(const std::string& path) const;

  void noteOpened();
  void enter(const std::string& call);
};

}  // namespace brellnx::test

#endif  // BRELLNX_TESTS_SUPPORT_FAKE_FILE_SYSTEM_H_
