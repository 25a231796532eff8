#ifndef BRELLNX_TESTS_SUPPORT_REAL_DIRECTORY_H_
#define BRELLNX_TESTS_SUPPORT_REAL_DIRECTORY_H_

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/file_system.h"
#include "support/temp_dir.h"

namespace brellnx::test {

// For tests of this platform's own file system on real files: a fresh directory of the test's
// own, removed with all it holds, and the file system that the program uses.
class RealDirectoryTest : public testing::Test {
 protected:
  // The path of `name` in the directory, its bytes as they stand. It is joined as text, since
  // std::filesystem on Windows would take the bytes for UTF-8, and a path there is code page
  // 437.
  std::string at(const std::string& name) const {
    return dir_.path().string() + static_cast<char>(std::filesystem::path::preferred_separator) +
           name;
  }

  ScopedTempDir dir_;
  std::unique_ptr<FileSystem> files_ = makeFileSystem();
};

}  // namespace brellnx::test

#endif  // BRELLNX_TESTS_SUPPORT_REAL_DIRECTORY_H_
