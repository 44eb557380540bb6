// Reading HKEY_LOCAL_MACHINE from a Wine prefix's system.reg.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/posix/wine_registry.h"
#include "support/test_support.h"

namespace zorep::platform {
namespace {

// Fixture: each test gets a fresh temporary folder as its Wine prefix, and Lookup rewrites
// system.reg there on every call, so one test can try several files in turn.
class WineRegistryTest : public ::testing::Test {
 protected:
  // Looks up Software\Kelvane\Setup, value Kz_arc, in a system.reg of `content`.
  std::string Lookup(const std::string& content, const char* name = "Kz_arc") {
    test::WriteBytes(prefix_ + "/system.reg", content);
    RegistryKey key;
    if (!OpenWineMachineKey(prefix_.c_str(), "Software\\Kelvane\\Setup", key)) {
      return "<no key>";
    }
    char buffer[kPathCapacity];
    // Filling the buffer with 'x' first lets the miss branch prove that QueryWinePathValue writes
    // an empty string on failure instead of leaving the buffer untouched.
    std::memset(buffer, 'x', sizeof buffer);
    const bool found = QueryWinePathValue(prefix_.c_str(), key, name, buffer, sizeof buffer);
    // The key is closed before the result is examined, so both the found and the missing path
    // release it.
    CloseWineKey(key);
    if (!found) {
      EXPECT_EQ(buffer[0], '\0');
      return "<no value>";
    }
    return buffer;
  }

  // Expected host path for drive C: Drive("/Games/X") gives prefix_ + "/dosdevices/c:/Games/X",
  // which a value of C:\Games\X must resolve to.
  std::string Drive(const std::string& rest) { return prefix_ + "/dosdevices/c:" + rest; }

  test::TempFolder folder_;
  // This relies on folder_ being declared first: members initialise in declaration order, so
  // swapping the two lines would read a folder not yet constructed.
  const std::string prefix_ = folder_.path().string();
};

const std::string kHead =
    "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win64\n\n";

// Writes a section header with a timestamp and a #time line; key names in the file double each
// backslash, which is why callers pass four in C++ source.
std::string Section(const std::string& key, const std::string& lines) {
  return "[" + key + "] 1700000000\n#time=1d9a2b3c4d5e6f7\n" + lines + "\n";
}

TEST_F(WineRegistryTest, ValueTypesAndEscapes) {
  struct Case {
    const char* what;
    std::string line;
    std::string expected;
  } const cases[] = {
      {"plain string", R"("Kz_arc"="C:\\Games\\X")", Drive("/Games/X")},
      {"expandable string", R"("Kz_arc"=str(2):"C:\\Games\\X")", Drive("/Games/X")},
      {"name in another case", R"("KZ_ARC"="C:\\Games\\X")", Drive("/Games/X")},
      {"lower-case drive D", R"("Kz_arc"="d:\\X")", prefix_ + "/dosdevices/d:/X"},
      {"drive alone", R"("Kz_arc"="C:")", Drive("")},
      {"quotes and non-ASCII", R"("Kz_arc"="C:\\\x8868\x793a \"q\" \x30b2\x30fc\x30e0")",
       Drive("/表示 \"q\" ゲーム")},
      {"short escape before a non-hex character", R"("Kz_arc"="C:\\\x8868z")", Drive("/表z")},
      {"octal escape", R"("Kz_arc"="C:\\a\101")", Drive("/aA")},
      {"stops at an embedded NUL", R"("Kz_arc"="C:\\X\0Y")", Drive("/X")},
      {"number", R"("Kz_arc"=dword:00000043)", "<no value>"},
      {"binary", R"("Kz_arc"=hex:43,3a,00)", "<no value>"},
      {"unterminated", R"("Kz_arc"="C:\\X)", "<no value>"},
      {"relative path", R"("Kz_arc"="Games\\X")", "<no value>"},
      {"UNC path", R"("Kz_arc"="\\\\server\\share")", "<no value>"},
      {"empty", R"("Kz_arc"="")", "<no value>"},
      {"other value only", R"("Other"="C:\\X")", "<no value>"},
  };
  // Every case sits under the Wow6432Node key. "<no value>" marks lines the lookup must reject:
  // non-string types, relative or UNC paths, and empty or unterminated strings.
  for (const Case& c : cases) {
    EXPECT_EQ(Lookup(kHead + Section("Software\\\\Wow6432Node\\\\Kelvane\\\\Setup", c.line)),
              c.expected)
        << c.what;
  }
}

TEST_F(WineRegistryTest, FindsTheKeyInThe32BitViewFirst) {
  const std::string both =
      kHead + Section("Software\\\\Kelvane\\\\Setup", R"("Kz_arc"="C:\\Native")") +
      Section("Software\\\\Wow6432Node\\\\Kelvane\\\\Setup", R"("Kz_arc"="C:\\Wow")");
  // With both sections present, the Wow6432Node value wins even though the native section comes
  // first in the file.
  EXPECT_EQ(Lookup(both), Drive("/Wow"));
  const std::string nativeOnly =
      kHead + Section("software\\\\kelvane\\\\setup", R"("Kz_arc"="C:\\Native")");
  // Without the 32-bit view the native key is used, and key names match regardless of case.
  EXPECT_EQ(Lookup(nativeOnly), Drive("/Native"));
}

TEST_F(WineRegistryTest, TheValueMustBeInTheKeysOwnSection) {
  const std::string content =
      kHead + Section("Software\\\\Wow6432Node\\\\Kelvane\\\\Setup", R"("Other"="1")") +
      Section("Software\\\\Wow6432Node\\\\Kelvane\\\\Setup\\\\Sub", R"("Kz_arc"="C:\\Sub")") +
      Section("Software\\\\Wow6432Node\\\\Kelvane\\\\Setupx", "");
  // A sibling value in the right section, a subkey's value and a key whose name only starts with
  // Setup must all miss.
  EXPECT_EQ(Lookup(content), "<no value>");
  EXPECT_EQ(Lookup(kHead + Section("Software\\\\Other", R"("Kz_arc"="C:\\X")")), "<no key>");
  // An empty or malformed file yields no key rather than a failure of another kind.
  EXPECT_EQ(Lookup(""), "<no key>");
  EXPECT_EQ(Lookup("\n\n[\n]\n\"\n"), "<no key>");
}

TEST_F(WineRegistryTest, LongLinesAreSkippedWhole) {
  // A 70,000-character line must be skipped whole, not cut up and its tail read as a fresh line.
  const std::string longValue = "\"Kz_arc\"=\"C:\\\\" + std::string(70000, 'a') + "\"";
  EXPECT_EQ(Lookup(kHead + Section("Software\\\\Wow6432Node\\\\Kelvane\\\\Setup", longValue)),
            "<no value>");
  // A junk line of 70,000 '[' and an over-long line inside the section must not hide the valid
  // value that follows them.
  const std::string longJunk = std::string(70000, '[') + "\n" +
                               Section("Software\\\\Wow6432Node\\\\Kelvane\\\\Setup",
                                       std::string(70000, 'z') + "\n\"Kz_arc\"=\"C:\\\\Y\"");
  EXPECT_EQ(Lookup(kHead + longJunk), Drive("/Y"));
}

TEST_F(WineRegistryTest, AValueTooLongForTheBufferIsRefused) {
  // The a's alone fill kPathCapacity, so with the drive prefix the path cannot fit the buffer and
  // must be refused rather than truncated.
  const std::string value = "\"Kz_arc\"=\"C:\\\\" + std::string(kPathCapacity, 'a') + "\"";
  EXPECT_EQ(Lookup(kHead + Section("Software\\\\Wow6432Node\\\\Kelvane\\\\Setup", value)),
            "<no value>");
}

// Changes WINEPREFIX for the whole process and leaves it unset afterwards; the fallback to
// "$HOME/.wine" is checked only when HOME is set and non-empty.
TEST(WinePrefix, FromTheEnvironmentOrTheHomeFolder) {
  char prefix[kPathCapacity];
  setenv("WINEPREFIX", "/opt/prefix", 1);
  ASSERT_TRUE(FindWinePrefix(prefix, sizeof prefix));
  EXPECT_STREQ(prefix, "/opt/prefix");
  unsetenv("WINEPREFIX");
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') {
    ASSERT_TRUE(FindWinePrefix(prefix, sizeof prefix));
    EXPECT_EQ(std::string(prefix), std::string(home) + "/.wine");
  }
}

}  // namespace
}  // namespace zorep::platform
