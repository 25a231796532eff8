#ifndef BRELLNX_TESTS_SUPPORT_FAKE_CURRENT_DIRECTORY_H_
#define BRELLNX_TESTS_SUPPORT_FAKE_CURRENT_DIRECTORY_H_

#include <optional>
#include <string>
#include <vector>

#include "platform/current_directory.h"

namespace brellnx::test {

// A current directory that says what the test tells it to, and counts the listings.
class FakeCurrentDirectory : public CurrentDirectory {
 public:
  std::string directoryName = "/home/bbs";
  std::optional<std::vector<std::string>> names = std::vector<std::string>{};
  bool sensitive = true;
  int listings = 0;

  std::string name() override { return directoryName; }
  std::optional<std::vector<std::string>> entries() override {
    ++listings;
    return names;
  }
  bool caseSensitive() const override { return sensitive; }
};

}  // namespace brellnx::test

#endif  // BRELLNX_TESTS_SUPPORT_FAKE_CURRENT_DIRECTORY_H_
