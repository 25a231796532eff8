#ifndef BRELLNX_TESTS_SUPPORT_TEMP_DIR_H_
#define BRELLNX_TESTS_SUPPORT_TEMP_DIR_H_

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace brellnx::test {

// A fresh directory under the system's temporary directory, removed with all it holds.
class ScopedTempDir {
 public:
  ScopedTempDir();
  ~ScopedTempDir();
  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

void writeFile(const std::filesystem::path& path, const std::string& bytes);
std::string readFile(const std::filesystem::path& path);

// The committed fixture `name` under tests/golden: its brellnx.cfg and brellnx.dat, and the
// screens scores.txt and scores.ans that a run on them writes.
std::filesystem::path goldenFixture(const std::string& name);

// The names of every committed fixture.
const std::vector<std::string>& goldenFixtures();

// Expects `dir` to hold fixture `name`'s two input files as they were and the two screens that
// a run on them writes, byte for byte.
void expectFixtureWritten(const std::string& name, const ScopedTempDir& dir);

// Copies the two input files of fixture `name` into `dir`.
void copyFixture(const std::string& name, const ScopedTempDir& dir);

// The configuration of fixture "full" with the screens at `mono` and `ansi` instead.
std::string configWith(const std::string& mono, const std::string& ansi);

// The names in a directory, sorted.
std::vector<std::string> listDirectory(const std::filesystem::path& dir);

// Every file in a directory with its bytes, to tell that a run left it as it was.
std::map<std::string, std::string> directoryContents(const std::filesystem::path& dir);

}  // namespace brellnx::test

#endif  // BRELLNX_TESTS_SUPPORT_TEMP_DIR_H_
