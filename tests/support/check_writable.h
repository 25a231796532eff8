#ifndef BRELLNX_TESTS_SUPPORT_CHECK_WRITABLE_H_
#define BRELLNX_TESTS_SUPPORT_CHECK_WRITABLE_H_

#include <string>

#include "platform/file_system.h"

namespace brellnx::test {

// FileSystem::checkWritable for a test that asks only for the note and the failure, not
// for the file that the check opened.
inline std::string checkWritable(FileSystem& files, const std::string& path) {
  FileIdentity opened;
  return files.checkWritable(path, opened);
}

}  // namespace brellnx::test

#endif  // BRELLNX_TESTS_SUPPORT_CHECK_WRITABLE_H_
