// One input file seen through two file systems, over the real binary: a case variant on a file
// system that makes up inode numbers (the suite's FUSE file system with fat-names), an
// overlay's lower directory, and a FUSE mirror in either direction. No identity tells the two
// views apart, so the bytes must: a run and --check refuse the screen with the same line and
// status 1, and a standard stream appended to an input through the other view is refused too,
// with both inputs as they were.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "support/faulty_mount.h"
#include "support/program.h"
#include "support/target.h"
#include "support/temp_dir.h"

namespace brellnx::test {
namespace {

namespace fs = std::filesystem;

// An overlay mount at `merged` of `lower`, with its upper and work directories beside it, for
// as long as this lives. Only where this process may mount (as root, here).
class OverlayMount {
 public:
  OverlayMount(const fs::path& lower, const fs::path& upper, const fs::path& work,
               const fs::path& merged)
      : merged_(merged) {
    for (const fs::path& dir : {lower, upper, work, merged}) fs::create_directories(dir);
    const std::string options =
        "lowerdir=" + lower.string() + ",upperdir=" + upper.string() + ",workdir=" + work.string();
    if (mount("overlay", merged.c_str(), "overlay", 0, options.c_str()) != 0) {
      whyNot_ = std::string("cannot mount an overlay here: ") + strerror(errno);
    }
  }
  ~OverlayMount() {
    if (whyNot_.empty()) umount2(merged_.c_str(), MNT_DETACH);
  }
  OverlayMount(const OverlayMount&) = delete;
  OverlayMount& operator=(const OverlayMount&) = delete;

  const std::string& whyNot() const { return whyNot_; }

 private:
  fs::path merged_;
  std::string whyNot_;
};

// The two views of one directory: where the inputs are, and where the run starts.
struct Views {
  std::shared_ptr<void> mount;
  std::string whyNot;  // why there are none here, for the row to skip with
  fs::path files;      // where the input files are written
  fs::path board;      // the run's current directory
};

enum class View { kFatNames, kMirrorFromBacking, kMirrorFromMount, kOverlayLower };

Views makeViews(View view, const ScopedTempDir& dir) {
  Views made;
  if (view == View::kOverlayLower) {
    auto overlay =
        std::make_shared<OverlayMount>(dir / "lower", dir / "upper", dir / "work", dir / "merged");
    made.whyNot = overlay->whyNot();
    made.mount = overlay;
    made.files = dir / "lower";
    made.board = dir / "merged";
    return made;
  }
  const FaultyMount::Fault fault =
      view == View::kFatNames ? FaultyMount::Fault::kFatNames : FaultyMount::Fault::kMirror;
  auto mount = std::make_shared<FaultyMount>(fault, dir / "backing", dir / "view");
  made.whyNot = mount->whyNot();
  made.mount = mount;
  made.files = dir / "backing";
  made.board = view == View::kMirrorFromBacking ? dir / "backing" : dir / "view";
  return made;
}

struct ViewRow {
  const char* name;
  View view;
  std::string mono;  // item 3, from the board
  std::string said;  // the failure, without "brellnx: "
};
void PrintTo(const ViewRow& row, std::ostream* out) { *out << row.name; }

class InputThroughAnotherView : public testing::TestWithParam<ViewRow> {};

TEST_P(InputThroughAnotherView, IsRefusedByARunAndByCheckAndBothInputsStay) {
  const ViewRow& row = GetParam();
  for (const bool checking : {false, true}) {
    SCOPED_TRACE(checking ? "--check" : "run");
    ScopedTempDir dir;
    const Views views = makeViews(row.view, dir);
    if (!views.whyNot.empty()) GTEST_SKIP() << views.whyNot;
    const std::string config = configWith(row.mono, "scores.ans");
    const std::string data = readFile(goldenFixture("full") / "brellnx.dat");
    writeFile(views.files / "brellnx.cfg", config);
    writeFile(views.files / "brellnx.dat", data);
    ProgramOptions options;
    if (checking) options.arguments = {"--check"};
    options.deadlineSeconds = 20;
    const ProgramResult result = runProgram(views.board, options);
    EXPECT_EQ(result.exitStatus, 1) << result.err;
    EXPECT_TRUE(result.err.ends_with("brellnx: " + row.said + target().lineEnd())) << result.err;
    EXPECT_EQ(readFile(views.files / "brellnx.cfg"), config) << "brellnx.cfg changed";
    EXPECT_EQ(readFile(views.files / "brellnx.dat"), data) << "brellnx.dat changed";
    EXPECT_FALSE(fs::exists(views.board / "scores.ans")) << "the ANSI screen was written";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Views, InputThroughAnotherView,
    testing::Values(
        ViewRow{"TheDataInCapitalsWhereInodeNumbersAreMadeUp", View::kFatNames, "BRELLNX.DAT",
                "the MONO screen 'BRELLNX.DAT' is the score file brellnx.dat"},
        ViewRow{"TheConfigurationInMixedCaseWhereInodeNumbersAreMadeUp", View::kFatNames,
                "Brellnx.Cfg",
                "the MONO screen 'Brellnx.Cfg' is the configuration file brellnx.cfg"},
        ViewRow{"TheDataThroughAMirrorOfTheBoard", View::kMirrorFromBacking, "../view/brellnx.dat",
                "the MONO screen '../view/brellnx.dat' is the score file brellnx.dat"},
        ViewRow{"TheDataBehindTheMirrorThatIsTheBoard", View::kMirrorFromMount,
                "../backing/brellnx.dat",
                "the MONO screen '../backing/brellnx.dat' is the score file brellnx.dat"},
        ViewRow{"TheDataInTheLowerDirectoryOfTheOverlayThatIsTheBoard", View::kOverlayLower,
                "../lower/brellnx.dat",
                "the MONO screen '../lower/brellnx.dat' is the score file brellnx.dat"}),
    [](const testing::TestParamInfo<ViewRow>& row) { return std::string(row.param.name); });

// Standard output or standard error appended to brellnx.dat through the other view (a shell's
// >> ../lower/brellnx.dat): refused before anything is read or written, as through the board.
TEST(InputThroughAnotherView, AsAStandardStreamIsRefusedAndWritesNothing) {
  const struct {
    const char* label;
    View view;
    bool error;  // standard error, not standard output
  } rows[] = {
      {"standard output into the overlay's lower directory", View::kOverlayLower, false},
      {"standard error into the overlay's lower directory", View::kOverlayLower, true},
      {"standard output behind the mirror", View::kMirrorFromMount, false},
      {"standard error behind the mirror", View::kMirrorFromMount, true},
  };
  for (const auto& row : rows) {
    for (const bool checking : {false, true}) {
      SCOPED_TRACE(std::string(row.label) + (checking ? ", --check" : ", a run"));
      ScopedTempDir dir;
      const Views views = makeViews(row.view, dir);
      if (!views.whyNot.empty()) GTEST_SKIP() << views.whyNot;
      const std::string config = readFile(goldenFixture("full") / "brellnx.cfg");
      const std::string data = readFile(goldenFixture("full") / "brellnx.dat");
      writeFile(views.files / "brellnx.cfg", config);
      writeFile(views.files / "brellnx.dat", data);
      const int fd = open((views.files / "brellnx.dat").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
      ASSERT_GE(fd, 0);
      ProgramOptions options;
      if (checking) options.arguments = {"--check"};
      options.deadlineSeconds = 20;
      (row.error ? options.error : options.output) = fd;
      const ProgramResult result = runProgram(views.board, options);
      close(fd);
      EXPECT_EQ(result.exitStatus, 1);
      if (!row.error) {
        EXPECT_EQ(result.err,
                  "brellnx: standard output is the score file brellnx.dat, which a run never "
                  "writes: send it elsewhere; nothing was read or written" +
                      target().lineEnd());
      }
      EXPECT_EQ(readFile(views.files / "brellnx.cfg"), config) << "brellnx.cfg changed";
      EXPECT_EQ(readFile(views.files / "brellnx.dat"), data) << "brellnx.dat changed";
      EXPECT_FALSE(fs::exists(views.board / "scores.txt")) << "a screen was written";
    }
  }
}

}  // namespace
}  // namespace brellnx::test
