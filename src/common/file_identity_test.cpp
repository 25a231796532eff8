#include "common/file_identity.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

namespace brellnx::test {
namespace {

// Where a file system gives no number, the full paths tell files apart; anything but a regular
// file is never one with anything.
TEST(FileIdentity, ComparesNumbersOrWhereThereAreNoneFullPaths) {
  const auto file = [](std::uint64_t volume, std::uint64_t number, std::string path = "") {
    return FileIdentity{true, volume, {number, 0}, std::move(path)};
  };
  EXPECT_TRUE(isOneFile(file(7, 42), file(7, 42)));
  EXPECT_FALSE(isOneFile(file(7, 42), file(7, 43)));
  EXPECT_FALSE(isOneFile(file(7, 42), file(8, 42)));
  EXPECT_FALSE(isOneFile(file(0, 42), file(8, 42))) << "a volume of 0 is one volume like any";
  EXPECT_TRUE(isOneFile(file(7, 0, "/b/brellnx.dat"), file(7, 0, "/b/brellnx.dat")));
  EXPECT_FALSE(isOneFile(file(7, 0, "/b/brellnx.dat"), file(7, 0, "/b/scores.txt")));
  EXPECT_FALSE(isOneFile(file(7, 0), file(7, 0))) << "no number and no path";
  FileIdentity device = file(7, 42);
  device.regular = false;
  EXPECT_FALSE(isOneFile(device, device));
}

}  // namespace
}  // namespace brellnx::test
