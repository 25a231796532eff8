#include "input/missing_input.h"

#include <algorithm>
#include <vector>

#include "common/run_error.h"
#include "platform/system_error.h"

namespace brellnx {
namespace {

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameButForCase(const std::string& one, const std::string& other) {
  return std::equal(one.begin(), one.end(), other.begin(), other.end(),
                    [](char a, char b) { return lowerAscii(a) == lowerAscii(b); });
}

// "'A' is", "'A' and 'B' are", "'A', 'B' and 'C' are".
std::string namesThere(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
    text += quoted(names[i]);
  }
  return text + (names.size() == 1 ? " is" : " are");
}

// Why `name` could not be opened when `entries` lacks it.
std::string missing(const std::string& name, CurrentDirectory& directory,
                    std::vector<std::string> alike) {
  const std::string where = directory.name();
  std::string why = "cannot open " + quoted(name) + " in " +
                    (where.empty() ? "the current directory" : quoted(where)) + ": " +
                    systemReason(SystemFailure::kNoSuchFile);
  if (!alike.empty()) {
    std::sort(alike.begin(), alike.end());
    why += "; " + namesThere(alike) + " there, but letter case counts in names here: rename " +
           (alike.size() == 1 ? "it to " : "one of them to ") + quoted(name);
  }
  return why;
}

}  // namespace

void readInputFile(const std::string& name, CurrentDirectory& directory,
                   const std::function<void()>& read) {
  try {
    read();
  } catch (const RunError&) {
    const auto entries = directory.entries();
    if (!entries) throw;
    const bool sensitive = directory.caseSensitive();
    std::vector<std::string> alike;
    for (const std::string& entry : *entries) {
      if (entry == name || (!sensitive && sameButForCase(entry, name))) throw;
      if (sameButForCase(entry, name)) alike.push_back(entry);
    }
    throw RunError(missing(name, directory, std::move(alike)));
  }
}

}  // namespace brellnx
