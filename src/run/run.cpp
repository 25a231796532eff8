#include "run/run.h"

#include <functional>
#include <new>
#include <string>
#include <utility>

#include "common/error.h"
#include "common/messages.h"
#include "input/configuration.h"
#include "input/missing_input.h"
#include "input/scores.h"
#include "run/console.h"
#include "run/one_run_at_a_time.h"
#include "screens/bulletin_writer.h"
#include "screens/screens.h"

namespace brellnx {
namespace {

// A run: the banner, and each screen written after its progress message.
class RunActions : public StageActions {
 public:
  explicit RunActions(RunServices& services) : services_(services) {}

  void begin() override { showBanner(services_.screen); }
  void inputsRead(RunState&) override {}
  void screen(RunState& state, ScreenKind kind) override {
    showProgress(services_.screen, kind);
    services_.stops.check(Checkpoint::kBetweenStages);
    // Runs in other directories that write the same screen take turns at it.
    ScreenWaitServices wait{
        .stops = services_.stops, .clock = systemWaitClock(), .report = services_.reportWarning};
    const ScreenTurn turn = [&](OutputFile& opened, std::string_view name,
                                const std::string& path) {
      waitForScreenTurn(state, opened, name, path, wait);
    };
    if (kind == ScreenKind::kMono) {
      const FileIdentity written = writeMonoScreen(state, services_.files, services_.stops, turn);
      noteSharedScreenFile(state, services_.files, written);  // now that the MONO file exists
    } else {
      writeAnsiScreen(state, services_.files, services_.stops, turn);
    }
  }
  void end(RunState&) override {}

 private:
  RunServices& services_;
};

// The file system as an input's reading stage sees it: each file opened for reading is
// recorded in the run's state as `what`, with the file as it was when opened, so that no
// screen is written over it and a change made while the run goes on can be told.
class RecordingInputs : public FileSystem {
 public:
  RecordingInputs(FileSystem& files, RunState& state, std::string_view what)
      : files_(files), state_(state), what_(what) {}

  std::unique_ptr<InputFile> openForReading(const std::string& path) override {
    std::unique_ptr<InputFile> file = files_.openForReading(path);
    state_.inputs.push_back({.path = path, .what = std::string(what_), .stamp = file->stamp()});
    return file;
  }
  std::unique_ptr<OutputFile> openForWriting(const std::string& path) override {
    return files_.openForWriting(path);
  }
  std::string checkWritable(const std::string& path, FileIdentity& opened) override {
    return files_.checkWritable(path, opened);
  }
  bool sameFile(const std::string& first, const std::string& second) override {
    return files_.sameFile(first, second);
  }
  bool sameFile(const FileIdentity& written, const std::string& second) override {
    return files_.sameFile(written, second);
  }
  std::optional<FileStamp> stampOf(const std::string& path) override {
    return files_.stampOf(path);
  }
  FileIdentity standardStreamIdentity(Stream stream) override {
    return files_.standardStreamIdentity(stream);
  }
  FileStamp standardStreamStamp(Stream stream) override {
    return files_.standardStreamStamp(stream);
  }
  std::unique_ptr<InputFile> reopenStandardStream(Stream stream) override {
    return files_.reopenStandardStream(stream);
  }

  // Mending (the reading stages mend nothing; passed on as they are)
  std::optional<MendTarget> lookBeforeMending(const std::string& path) override {
    return files_.lookBeforeMending(path);
  }
  void removeLeftover(const std::string& path) override { files_.removeLeftover(path); }
  NotKept writeReplacement(const std::string& temporary, std::string_view bytes,
                           const std::string& original) override {
    return files_.writeReplacement(temporary, bytes, original);
  }
  void replaceKeepingBackup(const std::string& path, const std::string& temporary,
                            const std::string& backup) override {
    files_.replaceKeepingBackup(path, temporary, backup);
  }
  void renameInput(const std::string& from, const std::string& to) override {
    files_.renameInput(from, to);
  }
  bool dropBackupName(const std::string& path, const std::string& backup) override {
    return files_.dropBackupName(path, backup);
  }
  std::optional<FileIdentity> identityOfName(const std::string& path) override {
    return files_.identityOfName(path);
  }

 private:
  FileSystem& files_;
  RunState& state_;
  std::string_view what_;
};

// The run reads each input once, so an input saved while it went on is warned of at the end:
// a systemd path unit drops a change made while its service runs, so no later run follows.
// Only a regular file has a size and a time that tell of a change.
void noteChangedInputs(RunState& state, FileSystem& files) {
  for (const InputRead& input : state.inputs) {
    if (!input.stamp.identity.regular) continue;
    const std::optional<FileStamp> now = files.stampOf(input.path);
    if (now && !changedSince(input.stamp, *now)) continue;
    state.warnings.push_back(inputChanged(input.path));
  }
}

// The operator's break is shown, and waits for a key when someone is there. A terminate or a
// hang-up shows nothing and waits for nothing: nobody is there to read or answer it.
void showStop(RunServices& services, Stop stop) {
  if (stop != Stop::kBreak) return;
  try {
    showBreak(services.screen, services.keyboard, services.stops);
  } catch (const RunError&) {
    // The break is what ends this run; a console that cannot show it changes nothing.
  } catch (const StopRequested&) {
    // A later stop ended the wait for the key.
  }
}

void walk(RunState& state, const StageServices& services, StageActions& actions) {
  FileSystem& files = services.files;
  StopCheck& stops = services.stops;
  const std::function<void()> stages[] = {
      [&] { actions.begin(); },
      [&] {
        RecordingInputs recorded(files, state, kConfigurationFileRole);
        readInputFile(kConfigurationFile, services.directory,
                      [&] { readConfiguration(state, recorded, stops); });
      },
      [&] {
        RecordingInputs recorded(files, state, kScoreFileRole);
        readInputFile(kScoreFile, services.directory, [&] { readScores(state, recorded, stops); });
      },
      [&] { actions.inputsRead(state); },
      [&] { actions.screen(state, ScreenKind::kMono); },
      [&] { actions.screen(state, ScreenKind::kAnsi); },
      [&] { actions.end(state); },
      [&] { noteChangedInputs(state, files); },
  };
  for (const auto& stage : stages) {
    stops.check(Checkpoint::kBetweenStages);
    stage();
    reportWarnings(state, services.reportWarning);
  }
  stops.check(Checkpoint::kBetweenStages);
}

}  // namespace

RunResult errorTrap(const std::function<void(RunState&)>& body) {
  RunState state;
  try {
    body(state);
    return {};
  } catch (const RunError& error) {
    return {.outcome = RunOutcome::kFailed, .why = error.what()};
  } catch (const std::bad_alloc&) {
    return {.outcome = RunOutcome::kFailed, .why = outOfMemory()};
  } catch (const StopRequested& requested) {
    // Unwinding has closed every open file by now.
    return {.outcome = RunOutcome::kStopped, .why = {}, .stop = requested.stop};
  } catch (const std::exception& error) {
    return {.outcome = RunOutcome::kFailed, .why = internalError(error.what())};
  }
}

RunOutcome reportIfFailed(const RunResult& result,
                          const std::function<void(std::string_view line)>& report) {
  if (result.outcome == RunOutcome::kFailed) report(failureLine(result.why));
  return result.outcome;
}

void reportWarnings(RunState& state, const std::function<void(std::string_view)>& report) {
  for (const std::string& warning : state.warnings) report(warningLine(warning));
  state.warnings.clear();
}

RunResult walkStages(const StageServices& services, StageActions& actions) {
  return errorTrap([&](RunState& state) { walk(state, services, actions); });
}

RunOutcome runOnce(RunServices& services) {
  RunActions actions(services);
  const RunResult result = walkStages({.files = services.files,
                                       .directory = services.directory,
                                       .stops = services.stops,
                                       .reportWarning = services.reportWarning},
                                      actions);
  if (result.outcome == RunOutcome::kStopped) showStop(services, result.stop);
  services.screen.finish();
  return reportIfFailed(result, services.reportFailure);
}

namespace {

// A standard stream's file, as the guard against writing over an input looks at it.
class StandardStreamFile : public WrittenFile {
 public:
  StandardStreamFile(FileSystem& files, FileSystem::Stream stream)
      : files_(files), stream_(stream), stamp_(files.standardStreamStamp(stream)) {}
  FileIdentity identity() const override { return stamp_.identity; }
  FileStamp stamp() const override { return stamp_; }
  std::unique_ptr<InputFile> reopenForReading() override {
    return files_.reopenStandardStream(stream_);
  }

 private:
  FileSystem& files_;
  FileSystem::Stream stream_;
  FileStamp stamp_;
};

}  // namespace

std::optional<StreamOnAnInput> standardStreamOnAnInput(FileSystem& files) {
  struct {
    const char* name;
    std::string_view role;
    std::optional<FileStamp> there;  // looked at once, for both streams
  } inputs[] = {{kConfigurationFile, kConfigurationFileRole, std::nullopt},
                {kScoreFile, kScoreFileRole, std::nullopt}};
  bool lookedAt = false;
  const struct {
    FileSystem::Stream stream;
    std::string_view name;
  } streams[] = {{FileSystem::Stream::kError, kStandardErrorName},
                 {FileSystem::Stream::kOutput, kStandardOutputName}};
  for (const auto& stream : streams) {
    // Only a regular file can be an input; the inputs are not looked at otherwise (on Windows
    // a look opens them, and a FIFO that a test feeds would take that for its reader). Through
    // another view of an input (>> lower/brellnx.dat under an overlay), the bytes tell.
    StandardStreamFile opened(files, stream.stream);
    if (!opened.identity().regular) continue;
    if (!std::exchange(lookedAt, true)) {
      for (auto& input : inputs) input.there = files.stampOf(input.name);
    }
    for (const auto& input : inputs) {
      if (input.there && (isOneFile(opened.identity(), input.there->identity) ||
                          holdsTheInput(opened, *input.there, input.name, files))) {
        return StreamOnAnInput{.why = standardStreamIsAnInput(stream.name, input.role, input.name),
                               .errorIsAnInput = stream.stream == FileSystem::Stream::kError};
      }
    }
  }
  return std::nullopt;
}

int exitStatus(RunOutcome outcome) { return outcome == RunOutcome::kComplete ? 0 : 1; }

}  // namespace brellnx
