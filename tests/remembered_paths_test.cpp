#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "paths/remembered_paths.h"
#include "platform/platform.h"
#include "support/test_support.h"

namespace zorep {
namespace {

using test::Sep;

class RememberedPathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(folder_.path() / "saves");
    std::filesystem::create_directory(folder_.path() / "out");
    test::WriteBytes(save_, "save");
    test::WriteBytes(folder_.Child("plain-file"), "x");
  }

  struct Loaded {
    std::string input;
    std::string output;
  };

  Loaded Load() {
    char input[kPathCapacity] = {};
    char output[kPathCapacity] = {};
    LoadRememberedPaths(settings_.c_str(), input, output);
    // Nothing may follow the terminator in a name's buffer.
    for (const char* name : {input, output}) {
      const std::size_t length = std::strlen(name);
      for (std::size_t i = length; i < kPathCapacity; ++i) {
        EXPECT_EQ(name[i], '\0') << "byte " << i << " after a name of " << length;
        if (name[i] != '\0')
          break;
      }
    }
    return {input, output};
  }

  Loaded LoadFrom(const std::string& content) {
    test::WriteBytes(settings_, content);
    return Load();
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
  EXPECT_EQ(test::ReadBytes(settings_).size(), 2u * 4095 + 4);
  const Loaded loaded = Load();
  EXPECT_EQ(loaded.input, input);
  EXPECT_EQ(loaded.output, output);
}

TEST_F(RememberedPathsTest, AHeldSettingsFileIsNeitherLoadedNorReplaced) {
  const std::string before = save_ + "\r\n" + report_ + "\r\n";
  test::WriteBytes(settings_, before);
  const platform::File held = platform::OpenForReading(settings_.c_str());
  ASSERT_TRUE(platform::IsOpen(held));
  const Loaded loaded = Load();
  EXPECT_EQ(loaded.input, "");
  EXPECT_EQ(loaded.output, "");
  StoreRememberedPaths(settings_.c_str(), "new-input", "new-output");
  platform::CloseFile(held);
  EXPECT_EQ(test::ReadBytes(settings_), before);
}

TEST_F(RememberedPathsTest, StoreThatCannotCreateChangesNothing) {
  const std::string nowhere = folder_.Child("missing" + Sep() + "zorep.ini");
  StoreRememberedPaths(nowhere.c_str(), save_.c_str(), report_.c_str());
  EXPECT_FALSE(test::Exists(nowhere));
}

TEST_F(RememberedPathsTest, PathExistsForFilesAndFolders) {
  EXPECT_TRUE(PathExists(save_.c_str()));
  EXPECT_TRUE(PathExists(folder_.Child("saves").c_str()));
  EXPECT_FALSE(PathExists(folder_.Child("gone").c_str()));
}

}  // namespace
}  // namespace zorep
