#include "input/missing_input.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "common/error.h"
#include "common/messages.h"
#include "input/remedies.h"
#include "platform/system_failure.h"

namespace brellnx {
namespace {

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameButForCase(const std::string& one, const std::string& other) {
  return std::equal(one.begin(), one.end(), other.begin(), other.end(),
                    [](char a, char b) { return lowerAscii(a) == lowerAscii(b); });
}

// The extension that an editor adds and Windows hides: Notepad saves "brellnx.dat" as
// "brellnx.dat.txt". Any other extension (".bak", ".old") is more likely a copy kept on purpose.
constexpr char kHiddenExtension[] = ".txt";

// What the directory holds in place of `name`: names that differ from it in letter case alone,
// where letter case counts, and the name with the hidden extension.
struct LookAlikes {
  std::vector<std::string> inOtherCase;
  std::string withExtension;
};

// What `entries`, the names in a directory where letter case counts when `sensitive`, hold in
// place of `name`; nullopt when `name` itself is there.
std::optional<LookAlikes> lookAlikesOf(const std::string& name,
                                       const std::vector<std::string>& entries, bool sensitive) {
  const auto matches = [&](const std::string& entry, const std::string& wanted) {
    return entry == wanted || (!sensitive && sameButForCase(entry, wanted));
  };
  LookAlikes alike;
  for (const std::string& entry : entries) {
    if (matches(entry, name)) return std::nullopt;
    if (sameButForCase(entry, name)) alike.inOtherCase.push_back(entry);
    if (matches(entry, name + kHiddenExtension)) alike.withExtension = entry;
  }
  std::sort(alike.inOtherCase.begin(), alike.inOtherCase.end());
  return alike;
}

// Why `name` could not be opened, with what the directory holds in its place, and, where it
// is one name, that --fix renames it.
std::string missing(const std::string& name, CurrentDirectory& directory, LookAlikes alike) {
  std::string why = inputNotFound(name, directory.name(), systemReason(SystemFailure::kNoSuchFile));
  if (!alike.withExtension.empty()) {
    why += hiddenExtensionHint(
        alike.withExtension, name,
        withFixAdvice(renameAdvice(alike.withExtension, name), fixRenamesAdvice()));
  } else if (alike.inOtherCase.size() == 1) {
    why += withFixAdvice(otherCaseHint(alike.inOtherCase, name), fixRenamesAdvice());
  } else if (!alike.inOtherCase.empty()) {
    why += otherCaseHint(alike.inOtherCase, name);
  }
  return why;
}

// True when `error` says that `name` itself was not found: only then can another name in the
// directory be what was meant. A file that opened and then failed, or held too little, was
// found.
bool notFound(const RunError& error, const std::string& name) {
  const std::optional<FailedCall>& call = error.call();
  return call && call->operation == Operation::kOpen && call->path == name &&
         call->kind == SystemFailure::kNoSuchFile;
}

}  // namespace

void readInputFile(const std::string& name, CurrentDirectory& directory,
                   const std::function<void()>& read) {
  try {
    read();
  } catch (const RunError& error) {
    if (!notFound(error, name)) throw;
    const auto entries = directory.entries();
    if (!entries) throw;
    std::optional<LookAlikes> alike = lookAlikesOf(name, *entries, directory.caseSensitive());
    if (!alike) throw;
    throw RunError(missing(name, directory, std::move(*alike)), *error.call());
  }
}

std::string editorsName(const std::string& name, CurrentDirectory& directory) {
  const auto entries = directory.entries();
  if (!entries) return {};
  const std::optional<LookAlikes> alike = lookAlikesOf(name, *entries, directory.caseSensitive());
  if (!alike) return {};
  if (!alike->withExtension.empty()) return alike->withExtension;
  return alike->inOtherCase.size() == 1 ? alike->inOtherCase.front() : std::string();
}

}  // namespace brellnx
