#ifndef BRELLNX_COMMON_FILE_IDENTITY_H_
#define BRELLNX_COMMON_FILE_IDENTITY_H_

#include <array>
#include <cstdint>
#include <string>

namespace brellnx {

// Which file an open handle is, whatever the names that lead there (links, "..", letter case
// on Windows, /dev/fd/N): the device and inode on POSIX, the volume's serial number and the
// file id on Windows (128 bits where the file system has them). Only a regular file (a disk
// file on Windows) has one that counts; a device, a pipe or a terminal is no one file.
struct FileIdentity {
  bool regular = false;
  std::uint64_t volume = 0;
  std::array<std::uint64_t, 2> number{};  // all 0 where the file system gives none
  // The file's full path, normalised so that two spellings of one file are one text, for where
  // the file system gives no number (some network shares).
  std::string fullPath;
};

// True when both are one regular file: one number on one volume, or, where either has no
// number, one full path.
inline bool isOneFile(const FileIdentity& first, const FileIdentity& second) {
  if (!first.regular || !second.regular) return false;
  const std::array<std::uint64_t, 2> none{};
  if (first.number == none || second.number == none) {
    return !first.fullPath.empty() && first.fullPath == second.fullPath;
  }
  return first.number == second.number && first.volume == second.volume;
}

// What a file was when it was looked at: which file, how long and when it was last changed.
struct FileStamp {
  FileIdentity identity;
  std::uint64_t size = 0;
  std::int64_t modified = 0;  // in the system's own units
};

// True when `now` is another file than `then`, or the same one changed since.
inline bool changedSince(const FileStamp& then, const FileStamp& now) {
  return !isOneFile(then.identity, now.identity) || then.size != now.size ||
         then.modified != now.modified;
}

}  // namespace brellnx

#endif  // BRELLNX_COMMON_FILE_IDENTITY_H_
