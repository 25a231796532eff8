#include "screens/bulletin_writer.h"

#include <algorithm>
#include <utility>

#include "common/error.h"
#include "common/messages.h"

namespace brellnx {
namespace {

// ASCII letters only, in every locale: under tr_TR, toupper('i') is not 'I'.
char upperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// True when `path` is a DOS device name followed by a colon, in any letter case, with or
// without an extension before the colon ("COM3:", "nul.txt:"), and whatever follows the colon
// ("LPT1:report"). DOS took such a name for the device; here it is refused on every platform,
// since quietly making a file of that name would surprise the operator. The names without a
// colon are left to the platform: Windows takes them for its devices, Linux for files.
bool namesDosDevice(std::string_view path) {
  static constexpr std::string_view kDevices[] = {
      "NUL",  "CON",  "AUX",  "PRN",  "COM1", "COM2", "COM3", "COM4", "COM5",
      "COM6", "COM7", "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5",
      "LPT6", "LPT7", "LPT8", "LPT9", "KYBD", "SCRN", "CONS", "PIPE"};
  const std::size_t colon = path.find(':');
  if (colon == std::string_view::npos) return false;
  const std::string_view name = path.substr(0, colon);
  if (name.find_first_of("/\\") != std::string_view::npos) return false;  // past a directory
  const std::string_view device = name.substr(0, name.find('.'));
  return std::any_of(std::begin(kDevices), std::end(kDevices), [&](std::string_view known) {
    return std::equal(known.begin(), known.end(), device.begin(), device.end(),
                      [](char a, char b) { return a == upperAscii(b); });
  });
}

// The writer's own rules for a path, before the file system is asked.
void refuseBadPath(const std::string& path) {
  if (path.empty()) throw RunError(emptyScreenPath());
  if (namesDosDevice(path)) throw RunError(dosDeviceName(path));
}

// A run's screen file, through its own open handle.
class OpenedForWriting : public WrittenFile {
 public:
  explicit OpenedForWriting(OutputFile& file) : file_(file) {}
  FileIdentity identity() const override { return file_.identity(); }
  FileStamp stamp() const override { return file_.openedStamp(); }
  std::unique_ptr<InputFile> reopenForReading() override { return file_.reopenForReading(); }

 private:
  OutputFile& file_;
};

// A check's screen file, which it has closed again: the file at its path.
class OpenedByTheCheck : public WrittenFile {
 public:
  OpenedByTheCheck(FileSystem& files, const std::string& path, const FileIdentity& opened)
      : files_(files), path_(path), opened_(opened) {}
  FileIdentity identity() const override { return opened_; }
  FileStamp stamp() const override {
    if (!opened_.regular) return {};
    return files_.stampOf(path_).value_or(FileStamp{});
  }
  std::unique_ptr<InputFile> reopenForReading() override {
    try {
      return files_.openForReading(path_);
    } catch (const RunError&) {
      return nullptr;
    }
  }

 private:
  FileSystem& files_;
  const std::string& path_;
  const FileIdentity& opened_;
};

std::unique_ptr<OutputFile> openChecked(FileSystem& files, const std::string& path,
                                        const RefuseOpened& refuse, const TakeTurn& turn) {
  refuseBadPath(path);
  std::unique_ptr<OutputFile> file = files.openForWriting(path);
  // The file is closed uncut if either throws. A refusal waits for no other run's turn.
  if (refuse) {
    OpenedForWriting opened(*file);
    refuse(opened);
  }
  if (turn) turn(*file);
  return file;
}

// Reads into `block` until it is full or the file ends; returns how much it holds.
std::size_t fill(InputFile& file, std::span<char> block) {
  std::size_t held = 0;
  while (held < block.size()) {
    const std::size_t got = file.read(block.subspan(held));
    if (got == 0) break;
    held += got;
  }
  return held;
}

bool sameBytes(InputFile& one, InputFile& other) {
  constexpr std::size_t kBlock = 4096;
  std::array<char, kBlock> a, b;
  for (;;) {
    const std::size_t got = fill(one, a);
    if (got != fill(other, b) || !std::equal(a.begin(), a.begin() + got, b.begin())) return false;
    if (got < kBlock) return true;
  }
}

}  // namespace

bool holdsTheInput(WrittenFile& written, const FileStamp& inputNow, const std::string& inputPath,
                   FileSystem& files) {
  // Every empty file is alike, and one holds nothing to lose: a standard error captured in a
  // new file beside an empty brellnx.dat is no view of it.
  const FileStamp stamp = written.stamp();
  if (!stamp.identity.regular || !inputNow.identity.regular || stamp.size != inputNow.size ||
      stamp.size == 0) {
    return false;
  }
  const std::unique_ptr<InputFile> bytes = written.reopenForReading();
  if (!bytes) return stamp.modified == inputNow.modified;
  try {
    const std::unique_ptr<InputFile> input = files.openForReading(inputPath);
    return sameBytes(*bytes, *input);
  } catch (const RunError&) {
    // The input has gone, or cannot be read again: its length and time then tell.
    return stamp.modified == inputNow.modified;
  }
}

std::string checkScreenPath(FileSystem& files, const std::string& path,
                            const RefuseOpened& refuse) {
  refuseBadPath(path);
  FileIdentity opened;
  std::string note = files.checkWritable(path, opened);
  if (refuse) {
    OpenedByTheCheck checked(files, path, opened);
    refuse(checked);
  }
  return note;
}

BulletinWriter::BulletinWriter(FileSystem& files, const std::string& path,
                               const RefuseOpened& refuse, const TakeTurn& turn)
    : file_(openChecked(files, path, refuse, turn)), opened_(file_->identity()) {}

BulletinWriter::~BulletinWriter() {
  if (!file_) return;
  try {
    close();
  } catch (...) {
    // The run is already ending for another reason (a failure or a stop), and that one is
    // what it reports: a failed write, or a stop that ended a write that waited, changes nothing.
  }
}

void BulletinWriter::write(std::string_view text) {
  while (!text.empty()) {
    if (used_ == kBufferSize) flush();
    const std::size_t n = std::min(text.size(), kBufferSize - used_);
    std::copy_n(text.begin(), n, buffer_.begin() + used_);
    used_ += n;
    text.remove_prefix(n);
  }
}

void BulletinWriter::writeLine(std::string_view text) {
  write(text);
  write("\r\n");
}

void BulletinWriter::flush() {
  try {
    if (std::exchange(cutPending_, false) && file_->canBeCut()) file_->cutHere();
    if (used_ > 0) file_->write({buffer_.data(), std::exchange(used_, 0)});
  } catch (const RunError&) {
    file_.reset();  // closed at once, keeping what the file system took
    throw;
  }
}

void BulletinWriter::close() {
  flush();
  std::exchange(file_, nullptr)->close();
}

}  // namespace brellnx
