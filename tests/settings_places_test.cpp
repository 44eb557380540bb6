// Where zorep.ini is read and stored: the working folder, or the user's own
// folder for programs when the working folder refuses it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include "paths/settings/settings_places.h"
#include "platform/platform.h"
#include "support/test_support.h"

namespace zorep {
namespace {

using test::Sep;

class SettingsPlacesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(working_);
    char user[kPathCapacity];
    ASSERT_TRUE(platform::ReadUserStateFolder(user, sizeof user));
    userFile_ = std::string(user) + Sep() + "zorep" + Sep() + "zorep.ini";
    std::filesystem::remove(userFile_);
  }
  void TearDown() override { std::filesystem::remove(userFile_); }

  SettingsPlaces Places(const std::string& working) const {
    SettingsPlaces places;
    FindSettingsPlaces(working.c_str(), places);
    return places;
  }

  test::TempFolder folder_;
  const std::string working_ = folder_.Child("work");
  const std::string workingFile_ = working_ + Sep() + "zorep.ini";
  std::string userFile_;
};

TEST_F(SettingsPlacesTest, TheWorkingFolderFirstThenTheUsersFolder) {
  const SettingsPlaces places = Places(working_);
  EXPECT_EQ(std::string(places.working), workingFile_);
  EXPECT_EQ(std::string(places.user), userFile_);
  EXPECT_EQ(SettingsToRead(places), nullptr) << "neither exists";

  StoreSettings(places, SettingsHome::kWorkingFolder, "/a/save.dat", "/a/report.txt");
  EXPECT_TRUE(test::Exists(workingFile_)) << "stored where zorep was started";
  EXPECT_FALSE(test::Exists(userFile_));
  EXPECT_STREQ(SettingsToRead(places), places.working);

  std::filesystem::create_directories(std::filesystem::path(userFile_).parent_path());
  test::WriteBytes(userFile_, "elsewhere\r\n");
  EXPECT_STREQ(SettingsToRead(places), places.working) << "the working folder's wins";
  std::filesystem::remove(workingFile_);
  EXPECT_STREQ(SettingsToRead(places), places.user);
}

TEST_F(SettingsPlacesTest, AWorkingFolderThatRefusesTheFileSendsItToTheUsersFolder) {
  struct Case {
    const char* label;
    std::string working;
  } const cases[] = {
      {"a folder that is gone", folder_.Child("gone")},
      {"no working folder", ""},
      {"a name too long", "/" + std::string(kPathCapacity - 8, 'w')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::filesystem::remove_all(std::filesystem::path(userFile_).parent_path());
    const SettingsPlaces places = Places(c.working);
    StoreSettings(places, SettingsHome::kWorkingFolder, "/a/save.dat", "/a/report.txt");
    EXPECT_EQ(test::ReadBytes(userFile_), "/a/save.dat\r\n/a/report.txt\r\n")
        << "the folder made, and the file stored there";
    EXPECT_STREQ(SettingsToRead(places), places.user);
  }
}

// A zorep.ini of the working folder that cannot be replaced is the one the
// next run reads there: storing the names elsewhere would change nothing.
TEST_F(SettingsPlacesTest, AWorkingFilesPlaceIsKeptEvenWhenItCannotBeReplaced) {
  std::filesystem::create_directory(workingFile_);  // not a file zorep can replace
  StoreSettings(Places(working_), SettingsHome::kWorkingFolder, "/a/save.dat", "/a/report.txt");
  EXPECT_TRUE(std::filesystem::is_directory(workingFile_));
  EXPECT_FALSE(test::Exists(userFile_));
}

// A run started from a desktop's menu, in the home folder, keeps a new
// zorep.ini in the user's folder; one the working folder already holds is
// still the one written.
TEST_F(SettingsPlacesTest, AMenuStartKeepsItInTheUsersFolder) {
  const SettingsPlaces places = Places(working_);
  StoreSettings(places, SettingsHome::kUserFolder, "/a/save.dat", "/a/report.txt");
  EXPECT_FALSE(test::Exists(workingFile_)) << "nothing left in the home folder";
  EXPECT_EQ(test::ReadBytes(userFile_), "/a/save.dat\r\n/a/report.txt\r\n");

  test::WriteBytes(workingFile_, "older\r\nnames\r\n");
  StoreSettings(places, SettingsHome::kUserFolder, "/b/save.dat", "/b/report.txt");
  EXPECT_EQ(test::ReadBytes(workingFile_), "/b/save.dat\r\n/b/report.txt\r\n");
  EXPECT_EQ(test::ReadBytes(userFile_), "/a/save.dat\r\n/a/report.txt\r\n");
}

// zorep.ini is never written over the save being read, however it is
// named, nor over another save file: the user's folder takes it instead.
TEST_F(SettingsPlacesTest, NeverOverTheSaveNorAnySaveFile) {
  const std::string save = folder_.Child("game.dat");
  std::filesystem::copy_file(ZOREP_SAMPLE_SAVE, save);
  const std::string sample = test::ReadBytes(save);
  struct Case {
    const char* what;
    void (*make)(const std::string& save, const std::string& settings);
  } const cases[] = {
    {"a hard link to the save",
     [](const std::string& s, const std::string& i) { std::filesystem::create_hard_link(s, i); }},
#if !defined(_WIN32)  // symbolic links are for administrators there
    {"a symbolic link to the save",
     [](const std::string& s, const std::string& i) { std::filesystem::create_symlink(s, i); }},
#endif
    {"a copy of the save",
     [](const std::string& s, const std::string& i) { std::filesystem::copy_file(s, i); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(workingFile_);
    std::filesystem::remove(userFile_);
    c.make(save, workingFile_);
    StoreSettings(Places(working_), SettingsHome::kWorkingFolder, save.c_str(), "/a/report.txt");
    EXPECT_EQ(test::ReadBytes(save), sample);
    EXPECT_EQ(test::ReadBytes(workingFile_), sample);
    EXPECT_EQ(test::ReadBytes(userFile_), save + "\r\n/a/report.txt\r\n");
  }
  std::filesystem::remove(workingFile_);
}

#if !defined(_WIN32)
// The XDG rule: $XDG_STATE_HOME when it is an absolute path, else
// $HOME/.local/state; nothing without either.
TEST(UserStateFolder, XdgStateHomeElseTheHomeFolder) {
  struct Case {
    const char* state;  // null: unset
    const char* home;
    const char* folder;  // null: none
  } const cases[] = {
      {"/x/state", "/home/u", "/x/state"},
      {"relative/state", "/home/u", "/home/u/.local/state"},
      {"", "/home/u", "/home/u/.local/state"},
      {nullptr, "/home/u", "/home/u/.local/state"},
      {nullptr, nullptr, nullptr},
      {nullptr, "relative", nullptr},
  };
  const std::string savedState = std::getenv("XDG_STATE_HOME");
  const char* const home = std::getenv("HOME");
  const std::string savedHome = home != nullptr ? home : "";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.state ? c.state : "-") + " " + (c.home ? c.home : "-"));
    for (const auto& [name, value] : {std::pair{"XDG_STATE_HOME", c.state}, {"HOME", c.home}}) {
      if (value != nullptr) {
        setenv(name, value, 1);
      } else {
        unsetenv(name);
      }
    }
    char folder[kPathCapacity] = "poison";
    EXPECT_EQ(platform::ReadUserStateFolder(folder, sizeof folder), c.folder != nullptr);
    EXPECT_STREQ(folder, c.folder != nullptr ? c.folder : "");
  }
  setenv("XDG_STATE_HOME", savedState.c_str(), 1);
  setenv("HOME", savedHome.c_str(), 1);
}
#endif

}  // namespace
}  // namespace zorep
