#include "run/fix.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "common/error.h"
#include "common/messages.h"
#include "common/terminal_text.h"
#include "input/configuration.h"
#include "input/mend.h"
#include "input/missing_input.h"
#include "input/remedies.h"
#include "input/scores.h"
#include "run/check.h"

namespace brellnx {
namespace {

// The names beside a mended file: its replacement while it is written, and the old file.
constexpr char kTemporaryExtension[] = ".tmp";
constexpr char kBackupExtension[] = ".bak";

// The bytes of the file at `path`, and the file as it was when opened.
struct ReadFile {
  std::string bytes;
  FileStamp stamp;
};

ReadFile readWhole(FileSystem& files, const std::string& path, StopCheck& stops) {
  const std::unique_ptr<InputFile> file = files.openForReading(path);
  ReadFile read{.bytes = {}, .stamp = file->stamp()};
  std::array<char, 65536> block;
  for (;;) {
    stops.check(Checkpoint::kBeforeRead);
    const std::size_t got = file->read(block);
    if (got == 0) return read;
    read.bytes.append(block.data(), got);
  }
}

// The report's words for what the text step did and named.
FixReportParts partsOf(std::string_view file, InputKind kind, const MendReport& report) {
  FixReportParts parts;
  parts.file = file;
  parts.fromUtf16 = report.fromUtf16;
  parts.markRemoved = report.markRemoved;
  parts.fromUtf8 = report.fromUtf8;
  parts.fromWindows1252 = report.fromWindows1252;
  parts.items = kind == InputKind::kConfiguration;
  parts.lineEndsMade = report.lineEndsMade;
  for (const ReplacedLetter& letter : report.replaced) {
    parts.replaced.push_back(
        {.where = lineNumbered(letter.line), .code = letter.letter, .written = letter.written});
  }
  if (!report.mixedLines.empty()) parts.mixedWhere = numberList("line", report.mixedLines);
  if (!report.lookAtLines.empty()) parts.lookAtWhere = numberList("line", report.lookAtLines);
  if (!report.unsureLines.empty()) parts.unsureWhere = numberList("line", report.unsureLines);
  return parts;
}

// The old file's name as the report gives it: the plain name beside the input, or the path
// beside the file that a symbolic link leads to.
std::string backupShown(const std::string& name, const std::string& target) {
  if (target == name) return name + kBackupExtension;
  return quoted(target + kBackupExtension);
}

class Mender {
 public:
  explicit Mender(FixServices& services) : services_(services), files_(services.files) {}

  // Mends the input `name` and returns its report line, or "" where it is not there (the
  // check then says so). A rename of an editor's name is reported whatever fails after it.
  std::string mend(const std::string& name, InputKind kind) {
    std::string renamedFrom;
    std::optional<FileSystem::MendTarget> target = files_.lookBeforeMending(name);
    if (!target) {
      renamedFrom = editorsName(name, services_.directory);
      if (renamedFrom.empty()) return {};
      files_.renameInput(renamedFrom, name);
      target = files_.lookBeforeMending(name);
      if (!target) return {};
    }
    try {
      return mendFound(name, kind, *target, renamedFrom);
    } catch (const RunError&) {
      if (!renamedFrom.empty()) {
        FixReportParts parts;
        parts.file = name;
        parts.renamedFrom = renamedFrom;
        services_.report(fixReport(parts) + "\n");
      }
      throw;
    }
  }

 private:
  // Mends the file that `target` found at `name`, and returns its report line.
  std::string mendFound(const std::string& name, InputKind kind, FileSystem::MendTarget target,
                        const std::string& renamedFrom) {
    if (!target.regular) throw RunError(fixNotAFile(name));
    const ReadFile read = readWhole(files_, target.path, services_.stops);
    const MendedText mended = mendText(read.bytes, kind);
    FixReportParts parts = partsOf(name, kind, mended.report);
    parts.renamedFrom = renamedFrom;
    if (mended.bytes == read.bytes) return fixReport(parts);
    const std::string temporary = target.path + kTemporaryExtension;
    clearTemporary(name, target, temporary);
    // A .bak that is a second name of the file is what a replacement cut short between its
    // two steps leaves; that name is this program's own, and is dropped.
    if (target.links > 1 && files_.dropBackupName(target.path, target.path + kBackupExtension)) {
      std::optional<FileSystem::MendTarget> again = files_.lookBeforeMending(name);
      if (!again || again->path != target.path) throw RunError(fixChanged(name, fixCommand()));
      target.links = again->links;
    }
    // A rename would leave the other names with the old text, and Windows will not replace
    // a read-only file: both are refused on every system.
    if (target.links > 1) throw RunError(fixHardLinks(name, target.links));
    if (target.readOnly) throw RunError(fixReadOnly(name, fixCommand()));
    const FileSystem::NotKept notKept =
        replace(name, target.path, temporary, read.stamp, mended.bytes);
    parts.backup = backupShown(name, target.path);
    parts.ownerNotKept = notKept.owner;
    parts.attributesNotKept = notKept.attributes;
    return fixReport(parts);
  }

  // The run lock covers the temporary name only in the current directory, where a file there
  // is one that a killed --fix left, and is removed. Beside a symbolic link's target another
  // board's --fix may be writing it, so it is a failure that names it.
  void clearTemporary(const std::string& name, const FileSystem::MendTarget& target,
                      const std::string& temporary) {
    services_.stops.check(Checkpoint::kBetweenStages);
    if (target.path == name) {
      files_.removeLeftover(temporary);
    } else if (files_.identityOfName(temporary)) {
      throw RunError(fixTemporaryThere(name, temporary, fixCommand()));
    }
  }

  // Writes `bytes` as `temporary` beside `path` and puts them in its place, keeping the old
  // file; `read` is the file as it was read. The temporary file made here is removed again on
  // a failure or a stop, unless its name no longer holds it.
  FileSystem::NotKept replace(const std::string& name, const std::string& path,
                              const std::string& temporary, const FileStamp& read,
                              const std::string& bytes) {
    const FileSystem::NotKept notKept = files_.writeReplacement(temporary, bytes, path);
    bool ours = true;
    try {
      services_.stops.check(Checkpoint::kBetweenStages);
      const std::optional<FileStamp> now = files_.stampOf(path);
      if (!now || changedSince(read, *now)) throw RunError(fixChanged(name, fixCommand()));
      const std::optional<FileIdentity> made = files_.identityOfName(temporary);
      if (!made || !isOneFile(*made, notKept.written)) {
        ours = false;
        throw RunError(fixTemporaryThere(name, temporary, fixCommand()));
      }
      files_.replaceKeepingBackup(path, temporary, path + kBackupExtension);
    } catch (...) {
      try {
        if (ours) files_.removeLeftover(temporary);
      } catch (const RunError&) {
        // The failure that came first is the one to tell; the next --fix removes it.
      }
      throw;
    }
    return notKept;
  }

  FixServices& services_;
  FileSystem& files_;
};

}  // namespace

RunOutcome fixOnce(FixServices& services) {
  const RunResult result = errorTrap([&](RunState&) {
    Mender mender(services);
    const struct {
      const char* name;
      InputKind kind;
    } inputs[] = {{kConfigurationFile, InputKind::kConfiguration},
                  {kScoreFile, InputKind::kScores}};
    for (const auto& input : inputs) {
      services.stops.check(Checkpoint::kBetweenStages);
      const std::string line = mender.mend(input.name, input.kind);
      if (!line.empty()) services.report(line + "\n");
    }
  });
  if (result.outcome != RunOutcome::kComplete) {
    return reportIfFailed(result, services.reportFailure);
  }
  // The files as they are now, through the check's own code, which shows nothing here.
  CheckServices check{.files = services.files,
                      .directory = services.directory,
                      .stops = services.stops,
                      .show = [](std::string_view) {},
                      .reportFailure = services.reportFailure,
                      .reportWarning = services.reportWarning,
                      .showsColours = false,
                      .terminalSize = {}};
  return checkOnce(check);
}

}  // namespace brellnx
