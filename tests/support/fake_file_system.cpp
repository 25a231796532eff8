#include "support/fake_file_system.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "common/error.h"
#include "common/terminal_text.h"

namespace brellnx::test {
namespace {

class FakeInputFile : public InputFile {
 public:
  FakeInputFile(FakeFileSystem& fs, std::string bytes, FileStamp stamp)
      : fs_(fs), bytes_(std::move(bytes)), stamp_(std::move(stamp)) {}
  ~FakeInputFile() override {
    --fs_.openFiles;
    fs_.calls.push_back("close-read");
  }

  const FileStamp& stamp() const override { return stamp_; }

  std::size_t read(std::span<char> into) override {
    fs_.enter("read");
    if (fs_.readErrorAfter && at_ >= *fs_.readErrorAfter) {
      throw RunError("cannot read 'fake': Input/output error");
    }
    std::size_t n = std::min({into.size(), fs_.readChunk, bytes_.size() - at_});
    if (fs_.readErrorAfter) n = std::min(n, *fs_.readErrorAfter - at_);
    std::memcpy(into.data(), bytes_.data() + at_, n);
    at_ += n;
    fs_.calls.push_back("read " + std::to_string(n));
    return n;
  }

 private:
  FakeFileSystem& fs_;
  std::string bytes_;
  FileStamp stamp_;
  std::size_t at_ = 0;
};

class FakeOutputFile : public OutputFile {
 public:
  FakeOutputFile(FakeFileSystem& fs, FakeFileSystem::File& file, std::string path,
                 FileIdentity identity)
      : fs_(fs),
        file_(file),
        path_(std::move(path)),
        identity_(std::move(identity)),
        opened_{identity_, file.bytes.size(), file.modified} {}
  ~FakeOutputFile() override {
    if (!open_) return;
    try {
      close();
    } catch (const RunError&) {
      // Destroying an open file ignores the error of its close, as the real one does.
    }
  }

  FileIdentity identity() const override { return identity_; }

  bool canBeCut() const override { return !file_.device; }

  void cutHere() override {
    fs_.enter("cut");
    fs_.calls.push_back("cut");
    file_.bytes.resize(position_);
  }

  void write(std::string_view bytes) override {
    fs_.enter("write " + std::to_string(bytes.size()));
    fs_.calls.push_back("write " + std::to_string(bytes.size()));
    std::size_t taken = bytes.size();
    if (fs_.roomLeft) taken = std::min(taken, *fs_.roomLeft);
    file_.bytes.replace(position_, taken, bytes.substr(0, taken));
    position_ += taken;
    if (fs_.roomLeft) *fs_.roomLeft -= taken;
    if (taken < bytes.size()) throw RunError("cannot write 'fake': No space left on device");
  }

  void close() override {
    open_ = false;
    --fs_.openFiles;
    fs_.calls.push_back("close");
    if (fs_.failClose) throw RunError("cannot close 'fake': Input/output error");
  }

  FileStamp openedStamp() const override { return opened_; }

  std::unique_ptr<InputFile> reopenForReading() override {
    if (fs_.reopenRefused) return nullptr;
    return fs_.readerOf(fs_.fileBehind(path_), "reopen-read " + path_);
  }

  LockTry tryLockForWriting() override {
    if (file_.device) return {LockTry::Result::kTaken, {}};
    LockTry found{LockTry::Result::kTaken, {}};
    if (!fs_.lockTries.empty()) {
      found = fs_.lockTries.front();
      fs_.lockTries.erase(fs_.lockTries.begin());
    }
    if (found.result == LockTry::Result::kTaken) ++fs_.locksTaken;
    return found;
  }

 private:
  FakeFileSystem& fs_;
  FakeFileSystem::File& file_;
  std::string path_;
  FileIdentity identity_;
  FileStamp opened_;
  std::size_t position_ = 0;
  bool open_ = true;
};

// Paths under "missing/" are in a directory that does not exist.
void refuseMissing(const std::string& path) {
  if (path.starts_with("missing/")) {
    throw RunError("cannot create " + quoted(path) + ": No such file or directory");
  }
}

}  // namespace

void FakeFileSystem::enter(const std::string& call) {
  if (beforeCall) beforeCall(call);
}

void FakeFileSystem::noteOpened() {
  ++openFiles;
  mostOpenAtOnce = std::max(mostOpenAtOnce, openFiles);
}

std::unique_ptr<InputFile> FakeFileSystem::openForReading(const std::string& path) {
  enter("open-read " + path);
  calls.push_back("open-read " + path);
  const auto found = files.find(fileBehind(path));
  if (found == files.end()) {
    throw RunError("cannot open " + quoted(path) + ": No such file",
                   {Operation::kOpen, path, SystemFailure::kNoSuchFile, "No such file"});
  }
  noteOpened();
  return std::make_unique<FakeInputFile>(*this, found->second.bytes, *stampOf(path));
}

std::unique_ptr<InputFile> FakeFileSystem::readerOf(const std::string& path,
                                                    const std::string& call) {
  calls.push_back(call);
  const auto found = files.find(path);
  if (found == files.end()) return nullptr;
  noteOpened();
  return std::make_unique<FakeInputFile>(
      *this, found->second.bytes,
      FileStamp{identityOf(path), found->second.bytes.size(), found->second.modified});
}

const std::string& FakeFileSystem::fileBehind(const std::string& path) const {
  const auto view = otherViews.find(path);
  return view == otherViews.end() ? path : view->second;
}

FileIdentity FakeFileSystem::viewIdentity(const std::string& path) const {
  FileIdentity identity = identityOf(fileBehind(path));
  if (otherViews.contains(path)) identity.volume = 2;
  return identity;
}

FileStamp FakeFileSystem::standardStreamStamp(Stream stream) {
  const auto view = streamViews.find(stream);
  if (view == streamViews.end()) return {};
  FileStamp stamp = *stampOf(view->second);
  stamp.identity.volume = 2;
  return stamp;
}

std::unique_ptr<InputFile> FakeFileSystem::reopenStandardStream(Stream stream) {
  const auto view = streamViews.find(stream);
  if (view == streamViews.end() || reopenRefused) return nullptr;
  return readerOf(view->second, "reopen-read stream");
}

std::string FakeFileSystem::checkWritable(const std::string& path, FileIdentity& opened) {
  calls.push_back("check-write " + path);
  refuseMissing(path);
  opened = files.contains(fileBehind(path)) ? viewIdentity(path) : FileIdentity{};
  const auto note = writableNotes.find(path);
  return note == writableNotes.end() ? std::string() : note->second;
}

FileIdentity FakeFileSystem::identityOf(const std::string& path) const {
  const auto found = files.find(path);
  FileIdentity identity;
  identity.regular = found == files.end() || !found->second.device;
  identity.volume = 1;
  identity.number = {std::hash<std::string>{}(path) | 1, 0};
  return identity;
}

std::optional<FileStamp> FakeFileSystem::stampOf(const std::string& path) {
  const auto found = files.find(fileBehind(path));
  if (found == files.end()) return std::nullopt;
  return FileStamp{viewIdentity(path), found->second.bytes.size(), found->second.modified};
}

std::unique_ptr<OutputFile> FakeFileSystem::openForWriting(const std::string& path) {
  enter("open-write " + path);
  calls.push_back("open-write " + path);
  refuseMissing(path);
  const std::string& behind = fileBehind(path);
  if (!files.contains(behind)) calls.push_back("create " + path);
  noteOpened();
  File& file = files[behind];
  return std::make_unique<FakeOutputFile>(*this, file, path, viewIdentity(path));
}

// --- Mending an input file ---

std::optional<FileSystem::MendTarget> FakeFileSystem::lookBeforeMending(const std::string& path) {
  calls.push_back("look " + path);
  const auto link = symbolicLinks.find(path);
  const std::string target = link == symbolicLinks.end() ? path : link->second;
  const auto found = files.find(target);
  if (found == files.end()) return std::nullopt;
  const auto named = links.find(target);
  return MendTarget{.path = target,
                    .stamp = *stampOf(target),
                    .regular = !found->second.device,
                    .links = named == links.end() ? 1 : named->second,
                    .readOnly = readOnly.contains(target)};
}

void FakeFileSystem::removeLeftover(const std::string& path) {
  calls.push_back("remove " + path);
  files.erase(path);
}

// The disk's room is taken as a write takes it; a write that does not fit leaves no file.
FileSystem::NotKept FakeFileSystem::writeReplacement(const std::string& temporary,
                                                     std::string_view bytes,
                                                     const std::string& original) {
  enter("write-replacement " + temporary);
  calls.push_back("write-replacement " + temporary);
  if (files.contains(temporary)) {
    throw RunError("cannot create " + quoted(temporary) + ": File exists");
  }
  if (roomLeft && *roomLeft < bytes.size()) {
    throw RunError("cannot write " + quoted(temporary) + ": No space left on device");
  }
  if (roomLeft) *roomLeft -= bytes.size();
  files[temporary].bytes = std::string(bytes);
  files[temporary].made = ++replacementsMade;
  if (readOnly.contains(original)) readOnly.insert(temporary);
  NotKept told = notKept;
  told.written = identityOfMade(temporary);
  return told;
}

void FakeFileSystem::replaceKeepingBackup(const std::string& path, const std::string& temporary,
                                          const std::string& backup) {
  enter("replace " + path);
  calls.push_back("replace " + path + " keeping " + backup);
  files[backup] = files[path];
  files[path] = files[temporary];
  files.erase(temporary);
}

void FakeFileSystem::renameInput(const std::string& from, const std::string& to) {
  calls.push_back("rename " + from + " " + to);
  files[to] = files[from];
  files.erase(from);
}

bool FakeFileSystem::dropBackupName(const std::string& path, const std::string& backup) {
  const auto named = links.find(path);
  const auto found = files.find(backup);
  if (named == links.end() || named->second < 2 || found == files.end() ||
      found->second.bytes != files[path].bytes) {
    return false;
  }
  calls.push_back("drop " + backup);
  files.erase(found);
  if (--named->second == 1) links.erase(named);
  return true;
}

FileIdentity FakeFileSystem::identityOfMade(const std::string& path) const {
  FileIdentity identity = identityOf(path);
  identity.number[1] = files.at(path).made;
  return identity;
}

std::optional<FileIdentity> FakeFileSystem::identityOfName(const std::string& path) {
  if (beforeIdentityOfName) beforeIdentityOfName(path);
  if (!files.contains(path)) return std::nullopt;
  return identityOfMade(path);
}

}  // namespace brellnx::test
