/*
 * Compares the advice for mending an input file, character by character, with the full text for
 * POSIX and for Windows. One table holds both texts of each remedy: the first test walks it with
 * the system passed in, while the UTF-16 test looks up the running host's text through hostAdvice,
 * because utf16Warning takes no system. The last test checks how a command and the --fix advice
 * are joined. Commands are built and compared here but not run, so no input file has to exist.
 */
#include "input/remedies.h"

#include <gtest/gtest.h>

#include <string>

namespace brellnx::test {
namespace {

// Each remedy's advice for brellnx.dat as a warning ends it on POSIX and on Windows, in full.
// tests/warnings_test.cpp runs the commands on the system they are for.
struct Advice {
  // Printed when a comparison fails, to tell which row it was.
  const char* label;
  // The key hostAdvice searches by; it stops at the first match, so a remedy should have one row.
  Remedy remedy;
  // The whole advice, lead-in included, so a change to the wording around the command fails the
  // test as well.
  const char* posix;
  // The lead-in names the file's folder because the command builds its path from $PWD.
  const char* windows;
};
// The loops go over this table and not over the enum, so a new Remedy is compared only once it has
// a row. Raw strings show a command as the sysop would copy it: \\r in remedies.cpp's literals is
// \r here. The Windows texts of kFromUtf8 and kFromUtf8AndMark are equal, as are those of
// kFromUtf16 and kFromUtf16Le, since dotNetEncoding gives each pair one encoding; their POSIX
// texts differ.
const Advice
    kAdvice[] =
        {
            {"CR LF line ends", Remedy::kCrLfLineEnds,
             R"cmd(with this command: sed -i -z 's/\r*\n\|\r/\r\n/g' brellnx.dat)cmd",
             R"cmd(with this command in PowerShell, in the file's folder: $text = [Text.Encoding]::GetEncoding(28591).GetString([IO.File]::ReadAllBytes("$PWD\brellnx.dat")) -replace "`r*`n|`r", "`r`n"; [IO.File]::WriteAllText("$PWD\brellnx.dat", $text, [Text.Encoding]::GetEncoding(28591)))cmd"},
            {"from UTF-8", Remedy::kFromUtf8,
             R"cmd(with this command: iconv -f UTF-8 -t CP437//TRANSLIT brellnx.dat > brellnx.dat.437 && mv brellnx.dat.437 brellnx.dat || rm -f brellnx.dat.437)cmd",
             R"cmd(with this command in PowerShell, in the file's folder: $text = [IO.File]::ReadAllText("$PWD\brellnx.dat", [Text.Encoding]::UTF8); [IO.File]::WriteAllText("$PWD\brellnx.dat", $text, [Text.Encoding]::GetEncoding(437)))cmd"},
            {"from UTF-8 with its mark", Remedy::kFromUtf8AndMark,
             R"cmd(with this command: sed -i '1s/^\xEF\xBB\xBF//' brellnx.dat && iconv -f UTF-8 -t CP437//TRANSLIT brellnx.dat > brellnx.dat.437 && mv brellnx.dat.437 brellnx.dat || rm -f brellnx.dat.437)cmd",
             R"cmd(with this command in PowerShell, in the file's folder: $text = [IO.File]::ReadAllText("$PWD\brellnx.dat", [Text.Encoding]::UTF8); [IO.File]::WriteAllText("$PWD\brellnx.dat", $text, [Text.Encoding]::GetEncoding(437)))cmd"},
            {"from Windows-1252", Remedy::kFromWindows1252,
             R"cmd(with this command: iconv -f CP1252 -t CP437//TRANSLIT brellnx.dat > brellnx.dat.437 && mv brellnx.dat.437 brellnx.dat || rm -f brellnx.dat.437)cmd",
             R"cmd(with this command in PowerShell, in the file's folder: $text = [IO.File]::ReadAllText("$PWD\brellnx.dat", [Text.Encoding]::GetEncoding(1252)); [IO.File]::WriteAllText("$PWD\brellnx.dat", $text, [Text.Encoding]::GetEncoding(437)))cmd"},
            {"the UTF-8 lines", Remedy::kFromUtf8ByLine, R"cmd(with this command: while e='\n'; IFS= read -r l || { e=; [ -n "$l" ]; }; do c=$(printf %s "$l" | iconv -f UTF-8 -t CP437//TRANSLIT 2>/dev/null) && l=$c; printf "%s$e" "$l"; done < brellnx.dat > brellnx.dat.437 && mv brellnx.dat.437 brellnx.dat || rm -f brellnx.dat.437)cmd", R"cmd(with this command in PowerShell, in the file's folder: $bytes = [Text.Encoding]::GetEncoding(28591); $utf8 = New-Object Text.UTF8Encoding $false, $true; $cp437 = [Text.Encoding]::GetEncoding(437); $lines = foreach ($line in ($bytes.GetString([IO.File]::ReadAllBytes("$PWD\brellnx.dat")) -split "`n")) { try { $bytes.GetString($cp437.GetBytes($utf8.GetString($bytes.GetBytes($line)))) } catch { $line } }; [IO.File]::WriteAllBytes("$PWD\brellnx.dat", $bytes.GetBytes($lines -join "`n")))cmd"},
            {"from UTF-16 with a mark", Remedy::kFromUtf16,
             R"cmd(with this command: iconv -f UTF-16 -t CP437//TRANSLIT brellnx.dat > brellnx.dat.437 && sed -i -z 's/\r*\n\|\r/\r\n/g' brellnx.dat.437 && mv brellnx.dat.437 brellnx.dat || rm -f brellnx.dat.437)cmd",
             R"cmd(with this command in PowerShell, in the file's folder: $text = [IO.File]::ReadAllText("$PWD\brellnx.dat", [Text.Encoding]::Unicode) -replace "`r*`n|`r", "`r`n"; [IO.File]::WriteAllText("$PWD\brellnx.dat", $text, [Text.Encoding]::GetEncoding(437)))cmd"},
            {"from UTF-16 little-endian", Remedy::kFromUtf16Le,
             R"cmd(with this command: iconv -f UTF-16LE -t CP437//TRANSLIT brellnx.dat > brellnx.dat.437 && sed -i -z 's/\r*\n\|\r/\r\n/g' brellnx.dat.437 && mv brellnx.dat.437 brellnx.dat || rm -f brellnx.dat.437)cmd",
             R"cmd(with this command in PowerShell, in the file's folder: $text = [IO.File]::ReadAllText("$PWD\brellnx.dat", [Text.Encoding]::Unicode) -replace "`r*`n|`r", "`r`n"; [IO.File]::WriteAllText("$PWD\brellnx.dat", $text, [Text.Encoding]::GetEncoding(437)))cmd"},
            {"from UTF-16 big-endian", Remedy::kFromUtf16Be,
             R"cmd(with this command: iconv -f UTF-16BE -t CP437//TRANSLIT brellnx.dat > brellnx.dat.437 && sed -i -z 's/\r*\n\|\r/\r\n/g' brellnx.dat.437 && mv brellnx.dat.437 brellnx.dat || rm -f brellnx.dat.437)cmd",
             R"cmd(with this command in PowerShell, in the file's folder: $text = [IO.File]::ReadAllText("$PWD\brellnx.dat", [Text.Encoding]::BigEndianUnicode) -replace "`r*`n|`r", "`r`n"; [IO.File]::WriteAllText("$PWD\brellnx.dat", $text, [Text.Encoding]::GetEncoding(437)))cmd"},
};

// This system's advice for `remedy`, from the table above.
std::string hostAdvice(Remedy remedy) {
  for (const Advice& a : kAdvice) {
    if (a.remedy == remedy) return hostSystem() == HostSystem::kPosix ? a.posix : a.windows;
  }
  // Reached when a remedy has no row; the phrase then turns up in the expected text and the
  // comparison fails.
  return "no advice";
}

TEST(Remedies, BothSystemsCommandsAreBuiltOnEverySystem) {
  for (const Advice& a : kAdvice) {
    // Naming the system overrides the hostSystem() default, so both columns are checked whatever
    // the test runs on.
    EXPECT_EQ(remedyAdvice(a.remedy, "brellnx.dat", HostSystem::kPosix), a.posix) << a.label;
    EXPECT_EQ(remedyAdvice(a.remedy, "brellnx.dat", HostSystem::kWindows), a.windows) << a.label;
  }
  EXPECT_EQ(renameAdvice("brellnx.cfg.txt", "brellnx.cfg", HostSystem::kPosix),
            "with this command: mv brellnx.cfg.txt brellnx.cfg");
  // Unlike the remedies, a rename has the same lead-in on both systems, with no mention of
  // PowerShell; just the command word changes.
  EXPECT_EQ(renameAdvice("brellnx.cfg.txt", "brellnx.cfg", HostSystem::kWindows),
            "with this command: ren brellnx.cfg.txt brellnx.cfg");
}

// The warning names the file's byte order and ends with this system's command for it.
TEST(Remedies, AUtf16FileIsToldItsOrderAndThisSystemsConversion) {
  // kNone has no case because utf16Warning must not be given it: its switch would fall through to
  // the big-endian text.
  const struct {
    Utf16 order;
    // The words expected in parentheses after "UTF-16".
    const char* kind;
    Remedy remedy;
  } cases[] = {
      {Utf16::kWithMark, "with a byte-order mark", Remedy::kFromUtf16},
      {Utf16::kLittleEndian, "little-endian", Remedy::kFromUtf16Le},
      {Utf16::kBigEndian, "big-endian", Remedy::kFromUtf16Be},
  };
  for (const auto& c : cases) {
    // The host decides two parts of the expected text, the conversion and the spelling of the fix
    // option. For kLittleEndian on POSIX, "(little-endian)" is followed by the iconv -f UTF-16LE
    // command and then by "; brellnx --fix mends it".
    EXPECT_EQ(utf16Warning(c.order, "brellnx.dat"),
              "the file is saved as UTF-16 (" + std::string(c.kind) +
                  "), two bytes to a character, which is read here as a NUL byte beside each "
                  "letter and line ends out of place; convert it to code page 437 with CR LF line "
                  "ends, once, " +
                  hostAdvice(c.remedy) + "; " +
                  (hostSystem() == HostSystem::kPosix ? "brellnx --fix" : "brellnx /fix") +
                  " mends it (the old file is kept as brellnx.dat.bak)")
        << c.kind;
  }
}

// A warning that --fix mends ends with its command, then with --fix's advice; Windows-1252's
// has no command, since converting the whole file would convert its code page 437 lines too.
TEST(Remedies, AWarningEndsWithTheAdviceOfFix) {
  // The command part comes from remedyAdvice itself, as the table already pins its text; what is
  // checked here is the "; " and the advice after it.
  EXPECT_EQ(warningAdvice(Remedy::kCrLfLineEnds, "brellnx.dat", HostSystem::kPosix),
            remedyAdvice(Remedy::kCrLfLineEnds, "brellnx.dat", HostSystem::kPosix) +
                "; brellnx --fix mends it (the old file is kept as brellnx.dat.bak)");
  // With brellnx.cfg the backup becomes brellnx.cfg.bak, which shows that its name follows the
  // file given.
  EXPECT_EQ(warningAdvice(Remedy::kFromUtf8, "brellnx.cfg", HostSystem::kWindows),
            remedyAdvice(Remedy::kFromUtf8, "brellnx.cfg", HostSystem::kWindows) +
                "; brellnx /fix mends it (the old file is kept as brellnx.cfg.bak)");
  for (const HostSystem system : {HostSystem::kPosix, HostSystem::kWindows}) {
    // Equality with fixAdvice alone proves that no command comes before it, on either system.
    EXPECT_EQ(warningAdvice(Remedy::kFromWindows1252, "brellnx.dat", system),
              fixAdvice("brellnx.dat", system));
  }
  EXPECT_EQ(fixRenamesAdvice(HostSystem::kWindows), "brellnx /fix renames it");
}

}  // namespace
}  // namespace brellnx::test
