#include <windows.h>

#include "platform/character_set.h"

namespace brellnx {
namespace {

constexpr UINT kScreenCodePage = 437;

// One byte of code page 437 in code page `shown`, or the byte itself where `shown` has no such
// character.
std::string inCodePage(char byte, UINT shown) {
  wchar_t wide;
  if (MultiByteToWideChar(kScreenCodePage, 0, &byte, 1, &wide, 1) != 1) return {byte};
  char converted[4];
  BOOL lost = FALSE;
  // UTF-8 holds every character, and takes no question about a default.
  BOOL* const asked = shown == CP_UTF8 ? nullptr : &lost;
  const int size =
      WideCharToMultiByte(shown, 0, &wide, 1, converted, sizeof converted, nullptr, asked);
  if (size <= 0 || lost) return {byte};
  return {converted, static_cast<std::size_t>(size)};
}

}  // namespace

// The console shows its output code page, which is the OEM one unless the user chose another
// (chcp 65001 for UTF-8). With no console, the text stays as it is.
std::string forTheUsersTerminal(std::string_view text) {
  const UINT shown = GetConsoleOutputCP();
  if (shown == 0 || shown == kScreenCodePage) return std::string(text);
  std::string converted;
  for (const char byte : text) converted += inCodePage(byte, shown);
  return converted;
}

// A console shows code page 437's characters in its own code page; what goes to a file or a pipe
// stays as it is, bytes 128 to 159 included, for whatever reads it.
TerminalCharacters usersTerminalCharacters() {
  const UINT shown = GetConsoleOutputCP();
  if (shown == 0) return {};
  return {shown == CP_UTF8, true, forTheUsersTerminal};
}

// Only a console that already takes escape sequences: its modes are the user's, and the
// preview changes nothing of them.
bool standardOutputShowsColours() {
  DWORD mode = 0;
  wchar_t noColour[2];
  const bool colourRefused = GetEnvironmentVariableW(L"NO_COLOR", noColour, 2) > 0;
  return !colourRefused && GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) &&
         (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

}  // namespace brellnx
