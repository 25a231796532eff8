#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace brellnx::test {

namespace fs = std::filesystem;

ScopedTempDir::ScopedTempDir() {
  std::random_device random;
  for (int tries = 0; tries < 100; ++tries) {
    const fs::path candidate =
        fs::temp_directory_path() / ("brellnx-test-" + std::to_string(random()));
    if (fs::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("cannot make a temporary directory");
}

ScopedTempDir::~ScopedTempDir() {
  std::error_code ignored;
  // Directories a test made read-only must be writable again to be removed.
  for (const auto& entry : fs::recursive_directory_iterator(path_, ignored)) {
    fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(path_, ignored);
}

void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

fs::path goldenFixture(const std::string& name) {
  return fs::path(BRELLNX_SOURCE_DIR) / "tests" / "golden" / name;
}

std::string configWith(const std::string& mono, const std::string& ansi) {
  return "\"Gridiron Exchange, BBS\"\r\nanything at all\r\n\"" + mono + "\"\r\n\"" + ansi +
         "\"\r\n\"Week 14, Sunday December 20 -- a From line longer than fifty-six\"\r\n";
}

const std::vector<std::string>& goldenFixtures() {
  static const std::vector<std::string> names = {"full", "empty", "long-name"};
  return names;
}

void expectFixtureWritten(const std::string& name, const ScopedTempDir& dir) {
  for (const char* file : {"brellnx.cfg", "brellnx.dat", "scores.txt", "scores.ans"}) {
    EXPECT_EQ(readFile(dir / file), readFile(goldenFixture(name) / file)) << name << ": " << file;
  }
}

void copyFixture(const std::string& name, const ScopedTempDir& dir) {
  for (const char* input : {"brellnx.cfg", "brellnx.dat"}) {
    fs::copy_file(goldenFixture(name) / input, dir / input);
  }
}

std::vector<std::string> listDirectory(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::map<std::string, std::string> directoryContents(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const std::string& name : listDirectory(dir)) files[name] = readFile(dir / name);
  return files;
}

}  // namespace brellnx::test
