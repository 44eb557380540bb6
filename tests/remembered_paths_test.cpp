/*
 * Tests for the two remembered names, the save read and the report written, kept in a settings
 * file as two lines that each end in CR LF. LoadRememberedPaths fills two buffers from such a file
 * and leaves a name empty when its line is cut short, too long or has no folder separator, or when
 * that name's folder is gone. StoreRememberedPaths writes the names back and leaves a file alone
 * if it cannot be created or another reader holds it open. A NameCoding pair chooses between a
 * narrow code page and UTF-8 after a byte-order mark.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "paths/settings/remembered_paths.h"
#include "platform/platform.h"
#include "support/test_support.h"

namespace zorep {
namespace {

using test::Sep;

class RememberedPathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folders of save_ and report_ exist, so both names pass the load's folder check;
    // plain-file is a file for the case whose folder part is not a folder.
    std::filesystem::create_directory(folder_.path() / "saves");
    std::filesystem::create_directory(folder_.path() / "out");
    test::WriteBytes(save_, "save");
    test::WriteBytes(folder_.Child("plain-file"), "x");
  }

  struct Loaded {
    std::string input;
    std::string output;
  };

  Loaded Load(const NameCoding& coding = kSystemCoding) {
    char input[kPathCapacity] = {};
    char output[kPathCapacity] = {};
    // Both buffers start zeroed, so any byte after the terminator must have been written by the
    // load.
    LoadRememberedPaths(settings_.c_str(), input, output, coding);
    // Nothing may follow the terminator in a name's buffer.
    for (const char* name : {input, output}) {
      const std::size_t length = std::strlen(name);
      for (std::size_t i = length; i < kPathCapacity; ++i) {
        EXPECT_EQ(name[i], '\0') << "byte " << i << " after a name of " << length;
        // One stray byte is reported, not the thousands that may follow it.
        if (name[i] != '\0')
          break;
      }
    }
    return {input, output};
  }

  Loaded LoadFrom(const std::string& content, const NameCoding& coding = kSystemCoding) {
    test::WriteBytes(settings_, content);
    return Load(coding);
  }

  test::TempFolder folder_;
  const std::string settings_ = folder_.Child("zorep.ini");
  const std::string save_ = folder_.Child("saves" + Sep() + "Save03.dat");
  const std::string report_ = folder_.Child("out" + Sep() + "stage.txt");
};

TEST_F(RememberedPathsTest, NoSettingsFileLeavesBothEmpty) {
  const Loaded loaded = Load();
  EXPECT_EQ(loaded.input, "");
  EXPECT_EQ(loaded.output, "");
  EXPECT_FALSE(test::Exists(settings_));
}

TEST_F(RememberedPathsTest, LoadTable) {
  const std::string gone = folder_.Child("gone" + Sep() + "stage.txt");
  const std::string deleted = folder_.Child("saves" + Sep() + "Deleted.dat");
  const std::string inFile = folder_.Child("plain-file" + Sep() + "x.dat");
  // The line is exactly 4,095 bytes, the folder's name plus 'a's; one more 'a' makes 4,096 and the
  // line is dropped.
  const std::string longName = folder_.Child("saves" + Sep()) +
                               std::string(4095 - folder_.Child("saves" + Sep()).size(), 'a');
  struct Case {
    const char* what;
    std::string content;
    std::string input;
    std::string output;
  } const cases[] = {
    {"as stored", save_ + "\r\n" + report_ + "\r\n", save_, report_},
    {"report folder removed", save_ + "\r\n" + gone + "\r\n", save_, ""},
    {"save file deleted, folder kept", deleted + "\r\n" + report_ + "\r\n", deleted, report_},
    {"folder part is a file", inFile + "\r\n" + report_ + "\r\n", inFile, report_},
    {"more than two lines", save_ + "\r\n" + report_ + "\r\nthird\r\n", save_, report_},
    {"CR without LF drops a byte", save_ + "\rX" + report_ + "\r\n", save_, report_},
    {"line 2 without its CR", save_ + "\r\n" + report_, save_, ""},
    {"line 1 without its CR", save_, "", ""},
    {"no separator", "Save03.dat\r\n" + report_ + "\r\n", "", report_},
    {"empty lines", "\r\n\r\n", "", ""},
    {"empty file", "", "", ""},
    {"line of 4,095 bytes", longName + "\r\n" + report_ + "\r\n", longName, report_},
    {"line of 4,096 bytes", longName + "a\r\n" + report_ + "\r\n", "", report_},
    {"line far too long", std::string(20000, 'z') + "\r\n" + report_ + "\r\n", "", report_},
    {"no line end in 100,000 bytes", std::string(100000, 'z') + "\r\n" + report_ + "\r\n", "", ""},
#if defined(_WIN32)
    {"name in a drive's root", "C:\\Save03.dat\r\n" + report_ + "\r\n", "C:\\Save03.dat", report_},
#else
    {"name in the root folder", "/Save03.dat\r\n" + report_ + "\r\n", "/Save03.dat", report_},
#endif
  };
  for (const Case& c : cases) {
    const Loaded loaded = LoadFrom(c.content);
    EXPECT_EQ(loaded.input, c.input) << c.what;
    EXPECT_EQ(loaded.output, c.output) << c.what;
  }
}

TEST_F(RememberedPathsTest, StoreWritesTwoLines) {
  StoreRememberedPaths(settings_.c_str(), save_.c_str(), report_.c_str());
  EXPECT_EQ(test::ReadBytes(settings_), save_ + "\r\n" + report_ + "\r\n");
  const Loaded loaded = Load();
  EXPECT_EQ(loaded.input, save_);
  EXPECT_EQ(loaded.output, report_);
}

// Two names at their full length still make a whole file.
TEST_F(RememberedPathsTest, StoreKeepsNamesOfFullLength) {
  const std::string base = folder_.Child("saves" + Sep());
  const std::string input = base + std::string(4095 - base.size(), 'i');
  const std::string output = base + std::string(4095 - base.size(), 'o');
  StoreRememberedPaths(settings_.c_str(), input.c_str(), output.c_str());
  // 2 * 4,095 bytes of names plus two CR LF pairs make 8,194 bytes.
  EXPECT_EQ(test::ReadBytes(settings_).size(), 2u * 4095 + 4);
  const Loaded loaded = Load();
  EXPECT_EQ(loaded.input, input);
  EXPECT_EQ(loaded.output, output);
}

// Another reader of zorep.ini (another run) does not keep its names from
// this run; a file held by any other program is not replaced.
TEST_F(RememberedPathsTest, ASettingsFileHeldByAReaderIsLoadedButNotReplaced) {
  const std::string before = save_ + "\r\n" + report_ + "\r\n";
  test::WriteBytes(settings_, before);
  const platform::File held = platform::OpenForReading(settings_.c_str());
  ASSERT_TRUE(platform::IsOpen(held));
  const Loaded loaded = Load();
  EXPECT_EQ(loaded.input, save_);
  EXPECT_EQ(loaded.output, report_);
  // Another program has the file open, so nothing is replaced and the file keeps its former bytes.
  StoreRememberedPaths(settings_.c_str(), "new-input", "new-output");
  platform::CloseFile(held);
  EXPECT_EQ(test::ReadBytes(settings_), before);
}

TEST_F(RememberedPathsTest, StoreThatCannotCreateChangesNothing) {
  const std::string nowhere = folder_.Child("missing" + Sep() + "zorep.ini");
  // The folder does not exist, so the store creates nothing at all.
  StoreRememberedPaths(nowhere.c_str(), save_.c_str(), report_.c_str());
  EXPECT_FALSE(test::Exists(nowhere));
}

// A stand-in for a narrow code page, so that the rule between it and UTF-8
// is tried on every system: Latin-1, without the bytes 0x80 to 0x9F.  "café"
// has a form in it, "セーブ" has none.
bool Latin1FromName(const char* name, char* text, std::size_t capacity) {
  std::size_t length = 0;
  for (const unsigned char* in = reinterpret_cast<const unsigned char*>(name); *in != 0; ++in) {
    unsigned code = *in;
    if (code >= 0x80) {
      // Only two-byte UTF-8 sequences are taken: a lead byte not of the form 110xxxxx, or a next
      // byte not 10xxxxxx, fails, and so does an early terminator.
      if ((code & 0xE0) != 0xC0 || (in[1] & 0xC0) != 0x80)
        return false;
      // For é, bytes C3 A9: (0x03 << 6) | 0x29 gives 0xE9.
      code = ((code & 0x1F) << 6) | (*++in & 0x3F);
      if (code < 0xA0 || code > 0xFF)
        return false;
    }
    // There must be room for this byte and the terminator.
    if (length + 2 > capacity)
      return false;
    text[length++] = static_cast<char>(code);
  }
  text[length] = '\0';
  return true;
}

bool Latin1ToName(const char* text, char* name, std::size_t capacity) {
  std::size_t length = 0;
  for (const unsigned char* in = reinterpret_cast<const unsigned char*>(text); *in != 0; ++in) {
    // The bytes 0x80 to 0x9F have no form in this code page.
    if (*in >= 0x80 && *in < 0xA0)
      return false;
    // There must be room for up to two bytes and the terminator.
    if (length + 3 > capacity)
      return false;
    if (*in < 0x80) {
      name[length++] = static_cast<char>(*in);
    } else {
      // 0xE9 gives 0xC0 | 0x03 = 0xC3, then 0x80 | 0x29 = 0xA9, which is é again.
      name[length++] = static_cast<char>(0xC0 | (*in >> 6));
      name[length++] = static_cast<char>(0x80 | (*in & 0x3F));
    }
  }
  name[length] = '\0';
  return true;
}

// The two are paired for conversion from a name to the code page and from the code page back to a
// name.
const NameCoding kLatin1 = {Latin1FromName, Latin1ToName};

std::filesystem::path Utf8Path(const std::string& name) {
  // Built from a u8string, the name is read as UTF-8 whatever the system's narrow encoding is.
  return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

// Names that fit the narrow code page are stored in it, byte for byte as
// before names were UTF-8; any other pair as the byte-order mark and UTF-8.
// Each file loads back as the names stored.
TEST_F(RememberedPathsTest, NamesOutsideTheNarrowCodePageTakeUtf8) {
  std::filesystem::create_directory(Utf8Path(folder_.Child("café")));
  std::filesystem::create_directory(Utf8Path(folder_.Child("セーブ")));
  // latin is the code-page form of cafe's bytes, the form the store is expected to write.
  const std::string latin = folder_.Child("caf\xE9" + Sep() + "r\xE9sum\xE9.txt");
  const std::string cafe = folder_.Child("café" + Sep() + "résumé.txt");
  const std::string kana = folder_.Child("セーブ" + Sep() + "😀.dat");
  struct Case {
    const char* what;
    std::string input;
    std::string output;
    std::string stored;
  } const cases[] = {
      {"ASCII names", save_, report_, save_ + "\r\n" + report_ + "\r\n"},
      {"names of the code page", save_, cafe, save_ + "\r\n" + latin + "\r\n"},
      {"one name outside it", kana, cafe, "\xEF\xBB\xBF" + kana + "\r\n" + cafe + "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StoreRememberedPaths(settings_.c_str(), c.input.c_str(), c.output.c_str(), kLatin1);
    EXPECT_EQ(test::ReadBytes(settings_), c.stored);
    const Loaded loaded = Load(kLatin1);
    EXPECT_EQ(loaded.input, c.input);
    EXPECT_EQ(loaded.output, c.output);
  }
}

TEST_F(RememberedPathsTest, LoadTableOfTheTwoForms) {
  std::filesystem::create_directory(Utf8Path(folder_.Child("café")));
  const std::string cafe = folder_.Child("café" + Sep() + "x.txt");
  const std::string latin = folder_.Child("caf\xE9" + Sep() + "x.txt");
  struct Case {
    const char* what;
    std::string content;
    std::string input;
    std::string output;
  } const cases[] = {
      {"narrow names, converted", latin + "\r\n" + latin + "\r\n", cafe, cafe},
      {"a line that does not convert", folder_.Child("\x81") + "\r\n" + latin + "\r\n", "", cafe},
      {"UTF-8 after the mark", "\xEF\xBB\xBF" + cafe + "\r\n" + save_ + "\r\n", cafe, save_},
      {"the mark alone", "\xEF\xBB\xBF", "", ""},
      {"the mark's first bytes only", "\xEF\xBB", "", ""},
      {"a mark further on is a name's", save_ + "\r\n\xEF\xBB\xBF" + report_ + "\r\n", save_, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Loaded loaded = LoadFrom(c.content, kLatin1);
    EXPECT_EQ(loaded.input, c.input);
    EXPECT_EQ(loaded.output, c.output);
  }
}

}  // namespace
}  // namespace zorep
