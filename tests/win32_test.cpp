// What only the Win32 layer does: the dialog record, double-byte names in
// code page 932 and the registry's 32-bit view.
#include <windows.h>
// commdlg.h needs the types of windows.h first.
#include <commdlg.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "paths/default_save.h"
#include "paths/remembered_paths.h"
#include "platform/win32/dialog_record.h"
#include "support/test_support.h"

namespace zorep {
namespace {

TEST(Win32DialogRecord, OnlyTheDescribedFieldsAreSet) {
  char name[kPathCapacity] = "C:\\saves\\Save00.dat";
  const platform::DialogRecord record = {"Filter\0*.f\0", 1,       name,  kPathCapacity,
                                         "C:\\start",     "Title", 0x1004};
  OPENFILENAMEA dialog;
  std::memset(&dialog, 0xCC, sizeof dialog);
  platform::FillOpenFileName(record, dialog);
  EXPECT_EQ(dialog.lStructSize, OPENFILENAME_SIZE_VERSION_400A);
  EXPECT_LT(dialog.lStructSize, sizeof dialog);
  EXPECT_EQ(dialog.hwndOwner, nullptr);
  EXPECT_EQ(dialog.lpstrFilter, record.filter);
  EXPECT_EQ(dialog.nFilterIndex, 1u);
  EXPECT_EQ(dialog.lpstrFile, name);
  EXPECT_EQ(dialog.nMaxFile, 4096u);
  EXPECT_EQ(dialog.lpstrInitialDir, record.initialFolder);
  EXPECT_EQ(dialog.lpstrTitle, record.title);
  EXPECT_EQ(dialog.Flags, 0x1004u);
  EXPECT_EQ(dialog.lpstrDefExt, nullptr);

  OPENFILENAMEA rest = dialog;
  rest.lStructSize = 0;
  rest.lpstrFilter = nullptr;
  rest.nFilterIndex = 0;
  rest.lpstrFile = nullptr;
  rest.nMaxFile = 0;
  rest.lpstrInitialDir = nullptr;
  rest.lpstrTitle = nullptr;
  rest.Flags = 0;
  OPENFILENAMEA zero;
  std::memset(&zero, 0, sizeof zero);
  EXPECT_EQ(std::memcmp(&rest, &zero, sizeof zero), 0) << "every other field is zero";
}

TEST(Win32CodePage, TheTestsRunWithCodePage932) {
  ASSERT_EQ(GetACP(), 932u);
  EXPECT_TRUE(platform::IsLeadByte(0x95));
  EXPECT_TRUE(platform::IsLeadByte(0x81));
  EXPECT_FALSE(platform::IsLeadByte(0x5C));
  EXPECT_FALSE(platform::IsLeadByte('A'));
}

// "表" is 95 5C in code page 932: its second byte has the backslash's value.
TEST(Win32RememberedPaths, ADoubleByteCharacterEndingIn5CIsNoSeparator) {
  test::TempFolder folder;
  const std::string base = folder.path().string();
  const std::string inFolder = base + "\\\x95\x5C\x8E\xA6";  // 表示
  ASSERT_TRUE(CreateDirectoryA(inFolder.c_str(), nullptr));
  const std::string plain = base + "\\plain";
  ASSERT_TRUE(CreateDirectoryA(plain.c_str(), nullptr));
  const std::string input = inFolder + "\\\x95\x5C.dat";  // 表示\表.dat
  const std::string output = plain + "\\\x95\x5C";        // plain\表
  const std::string settings = base + "\\zorep.ini";
  test::WriteBytes(settings, input + "\r\n" + output + "\r\n");

  char inputName[kPathCapacity] = {};
  char outputName[kPathCapacity] = {};
  LoadRememberedPaths(settings.c_str(), inputName, outputName);
  EXPECT_EQ(std::string(inputName), input);
  EXPECT_EQ(std::string(outputName), output);
}

// The game's installer is a 32-bit program; what only the 64-bit view
// holds is not the game's.
TEST(Win32Registry, OnlyThe32BitViewIsRead) {
  test::GameRegistry registry;
  const test::GameRegistry::Folder game = registry.MakeFolder("Kz_arc");
  registry.MakeFolder("Kz_arc/save");
  HKEY key;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kInstallKey, 0, nullptr, 0,
                            KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(key, kInstallValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(game.windows.c_str()),
                 static_cast<DWORD>(game.windows.size() + 1));
  RegCloseKey(key);
  char name[kPathCapacity] = {};
  FindDefaultSave(name);
  RegDeleteKeyExA(HKEY_LOCAL_MACHINE, kInstallKey, KEY_WOW64_64KEY, 0);
  EXPECT_STREQ(name, "");
}

// A string stored without its terminator is read as if it had one, unless it
// fills the whole buffer.
TEST(Win32Registry, AStringWithoutItsTerminator) {
  test::GameRegistry registry;
  const test::GameRegistry::Folder game = registry.MakeFolder("Kz_arc");
  registry.MakeFolder("Kz_arc/save");
  auto store = [](const std::string& bytes) {
    HKEY key;
    RegCreateKeyExA(HKEY_LOCAL_MACHINE, kInstallKey, 0, nullptr, 0,
                    KEY_ALL_ACCESS | KEY_WOW64_32KEY, nullptr, &key, nullptr);
    RegSetValueExA(key, kInstallValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(bytes.data()),
                   static_cast<DWORD>(bytes.size()));
    RegCloseKey(key);
  };
  store(game.windows);
  char name[kPathCapacity] = {};
  FindDefaultSave(name);
  EXPECT_EQ(std::string(name), game.windows + "\\save\\Save00.dat");

  store(std::string(kPathCapacity, 'x'));
  char full[kPathCapacity] = {};
  FindDefaultSave(full);
  EXPECT_STREQ(full, "");
}

}  // namespace
}  // namespace zorep
