// What only the Win32 layer does: the dialog record and its texts in UTF-16,
// zorep.ini files in code page 932, long paths, the limited search for
// libraries, the registry's 32-bit view, and zorep.exe's icon as Windows
// loads it.
#include <windows.h>
// commdlg.h needs the types of windows.h first.
#include <commdlg.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "paths/game/default_save.h"
#include "paths/settings/remembered_paths.h"
#include "platform/win32/system_calls.h"
#include "platform/win32/wide_text.h"
#include "support/test_support.h"
#include "ui/win32/dialog_record.h"
#include "ui/win32/dialog_words.h"

namespace zorep {
namespace {

TEST(Win32DialogRecord, OnlyTheDescribedFieldsAreSet) {
  char name[kPathCapacity] = "C:\\saves\\Save00.dat";
  constexpr ui::FileFilter kFilters[] = {{"Filter", "Filter", "*.f", "*.f"}};
  const win32::DialogRecord record = {
      kFilters, ui::Language::kEnglish, 1, name, kPathCapacity, "C:\\start", "Title", 0x1004};
  static win32::WideDialogTexts texts;
  ASSERT_TRUE(win32::ConvertDialogTexts(record, texts));
  OPENFILENAMEW dialog;
  std::memset(&dialog, 0xCC, sizeof dialog);
  win32::FillOpenFileName(record, texts, dialog);
  EXPECT_EQ(dialog.lStructSize, OPENFILENAME_SIZE_VERSION_400W);
  EXPECT_LT(dialog.lStructSize, sizeof dialog);
  EXPECT_EQ(dialog.hwndOwner, nullptr);
  EXPECT_EQ(std::memcmp(dialog.lpstrFilter, L"Filter\0*.f\0", 12 * sizeof(wchar_t)), 0);
  EXPECT_EQ(dialog.nFilterIndex, 1u);
  EXPECT_STREQ(dialog.lpstrFile, L"C:\\saves\\Save00.dat");
  EXPECT_EQ(dialog.nMaxFile, 4096u);
  EXPECT_STREQ(dialog.lpstrInitialDir, L"C:\\start");
  EXPECT_STREQ(dialog.lpstrTitle, L"Title");
  EXPECT_EQ(dialog.Flags, 0x1004u);
  EXPECT_EQ(dialog.lpstrDefExt, nullptr);

  OPENFILENAMEW rest = dialog;
  rest.lStructSize = 0;
  rest.lpstrFilter = nullptr;
  rest.nFilterIndex = 0;
  rest.lpstrFile = nullptr;
  rest.nMaxFile = 0;
  rest.lpstrInitialDir = nullptr;
  rest.lpstrTitle = nullptr;
  rest.Flags = 0;
  OPENFILENAMEW zero;
  std::memset(&zero, 0, sizeof zero);
  EXPECT_EQ(std::memcmp(&rest, &zero, sizeof zero), 0) << "every other field is zero";
}

// The fixed texts and the names are UTF-8, turned into UTF-16 exactly,
// whatever the system's code page.
TEST(Win32DialogRecord, TextsAndNamesConvertExactly) {
  char name[kPathCapacity] =
      "C:\\caf\xC3\xA9\\\xE3\x82\xBB\xE3\x83\xBC\xE3\x83\x96\\\xF0\x9F\x98\x80.dat";
  const win32::DialogRecord record = win32::DialogRecordFor(
      {FileDialog::kOpenSave, name, kPathCapacity, ""}, ui::Language::kJapanese);
  static win32::WideDialogTexts texts;
  ASSERT_TRUE(win32::ConvertDialogTexts(record, texts));
  EXPECT_STREQ(texts.title, L"ザンテロス データ出力プログラム - 入力ファイル選択");
  EXPECT_STREQ(texts.filter, L"ザンテロス セーブデータ (*.dat)");
  EXPECT_STREQ(texts.filter + std::wcslen(texts.filter) + 1, L"*.dat");
  EXPECT_STREQ(texts.file, L"C:\\café\\セーブ\\\U0001F600.dat");
  EXPECT_STREQ(texts.initialFolder, L"");

  // The dialog's choice comes back as UTF-8, or not at all when it does not fit.
  std::wcscpy(texts.file, L"C:\\résumé.txt");
  win32::ReturnChosenName(texts, record);
  EXPECT_STREQ(name, "C:\\r\xC3\xA9sum\xC3\xA9.txt");
  std::wmemset(texts.file, L'\x30BB', 1400);  // 1,400 characters of 3 bytes each
  texts.file[1400] = L'\0';
  win32::ReturnChosenName(texts, record);
  EXPECT_EQ(std::memcmp(name, std::string(kPathCapacity, '\0').data(), kPathCapacity), 0);

  // A proposal that is no UTF-8 starts the dialog without a name.
  char broken[kPathCapacity] = "C:\\\xE9.dat";
  const win32::DialogRecord brokenRecord = win32::DialogRecordFor(
      {FileDialog::kOpenSave, broken, kPathCapacity, ""}, ui::Language::kJapanese);
  ASSERT_TRUE(win32::ConvertDialogTexts(brokenRecord, texts));
  EXPECT_STREQ(texts.file, L"");

  // In English the texts are UTF-8.
  const win32::DialogRecord english = win32::DialogRecordFor(
      {FileDialog::kSaveReport, name, kPathCapacity, ""}, ui::Language::kEnglish);
  ASSERT_TRUE(win32::ConvertDialogTexts(english, texts));
  EXPECT_STREQ(texts.title, L"Zanteros data export - choose the report file");
  // Each part ended by a NUL, and one more NUL (the literal's own) after them.
  constexpr wchar_t kFilter[] = L"Text files (*.txt)\0*.txt\0All files (*.*)\0*.*\0";
  EXPECT_EQ(std::wstring(texts.filter, std::size(kFilter)),
            std::wstring(kFilter, std::size(kFilter)));
}

TEST(Win32CodePage, TheTestsRunWithCodePage932) {
  ASSERT_EQ(GetACP(), 932u);
}

// A name goes to the narrow code page exactly or not at all: "¥" has a
// best-fit form in code page 932, the backslash, which would make it a
// separator.
TEST(Win32CodePage, NamesConvertToTheNarrowCodePageExactlyOrNotAtAll) {
  struct Case {
    const char* what;
    std::string name;  // UTF-8
    bool converts;
    std::string narrow;  // code page 932
  } const cases[] = {
      {"ASCII", "C:\\saves\\Save00.dat", true, "C:\\saves\\Save00.dat"},
      {"kanji whose second byte is 5C", "C:\\\xE8\xA1\xA8.dat", true, "C:\\\x95\x5C.dat"},
      {"half-width katakana", "\xEF\xBD\xB1", true, "\xB1"},
      {"yen sign, best-fit to a backslash", "C:\\\xC2\xA5.dat", false, ""},
      {"accented letter", "caf\xC3\xA9", false, ""},
      {"emoji", "\xF0\x9F\x98\x80", false, ""},
      {"no UTF-8", "caf\xE9", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    char narrow[kPathCapacity];
    std::memset(narrow, 'x', sizeof narrow);
    EXPECT_EQ(platform::NameToNarrow(c.name.c_str(), narrow, sizeof narrow), c.converts);
    if (!c.converts)
      continue;
    EXPECT_EQ(std::string(narrow), c.narrow);
    char back[kPathCapacity];
    ASSERT_TRUE(platform::NarrowToName(narrow, back, sizeof back));
    EXPECT_EQ(std::string(back), c.name);
  }
  // A lead byte without its second byte is no character.
  char name[kPathCapacity];
  EXPECT_FALSE(platform::NarrowToName("C:\\\x95", name, sizeof name));
  // Neither direction cuts a text that does not fit.
  char small[4];
  EXPECT_FALSE(platform::NameToNarrow("C:\\x", small, sizeof small));
  EXPECT_FALSE(platform::NarrowToName("\x95\x5C\x95\x5C", small, sizeof small));
}

// Paths from 248 characters on take the "\\?\" form of the full path, which
// the system takes as it is: so "." and ".." are resolved first.
TEST(Win32LongPaths, TheSystemFormOfAPath) {
  const std::string folder(250, 'f');
  const std::wstring wideFolder(250, L'f');
  struct Case {
    const char* what;
    std::string path;
    std::wstring system;
  } const cases[] = {
      {"short", "C:\\a\\b.txt", L"C:\\a\\b.txt"},
      {"short relative", "b.txt", L"b.txt"},
      {"long", "C:\\" + folder + "\\b.txt", L"\\\\?\\C:\\" + wideFolder + L"\\b.txt"},
      {"long with . and ..", "C:\\x\\.\\..\\" + folder + "\\b.txt",
       L"\\\\?\\C:\\" + wideFolder + L"\\b.txt"},
      {"long on a share", "\\\\server\\share\\" + folder,
       L"\\\\?\\UNC\\server\\share\\" + wideFolder},
      {"already in the long form", "\\\\?\\C:\\" + folder, L"\\\\?\\C:\\" + wideFolder},
      {"non-ASCII", "C:\\caf\xC3\xA9\\\xF0\x9F\x98\x80", L"C:\\café\\\U0001F600"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    static wchar_t system[platform::kWidePathCapacity];
    ASSERT_TRUE(platform::ToSystemPath(c.path.c_str(), system, platform::kWidePathCapacity));
    EXPECT_EQ(std::wstring(system), c.system);
  }
  static wchar_t system[platform::kWidePathCapacity];
  EXPECT_FALSE(platform::ToSystemPath("C:\\caf\xE9", system, platform::kWidePathCapacity))
      << "no UTF-8";
}

// A zorep.ini written before names were UTF-8, in code page 932: "表" is
// 95 5C, its second byte the backslash's value.  It loads as the same names,
// and a store of names that fit the code page writes the same bytes again.
TEST(Win32RememberedPaths, AFileInCodePage932LoadsAndIsStoredUnchanged) {
  test::TempFolder folder;
  const std::string base = folder.path().string();
  ASSERT_TRUE(CreateDirectoryW((folder.path() / L"表示").c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW((folder.path() / L"plain").c_str(), nullptr));
  const std::string input = base + "\\\x95\x5C\x8E\xA6\\\x95\x5C.dat";  // 表示\表.dat
  const std::string output = base + "\\plain\\\x95\x5C";                // plain\表
  const std::string settings = base + "\\zorep.ini";
  const std::string content = input + "\r\n" + output + "\r\n";
  test::WriteBytes(settings, content);

  char inputName[kPathCapacity] = {};
  char outputName[kPathCapacity] = {};
  LoadRememberedPaths(settings.c_str(), inputName, outputName);
  EXPECT_EQ(std::string(inputName), base + "\\\xE8\xA1\xA8\xE7\xA4\xBA\\\xE8\xA1\xA8.dat");
  EXPECT_EQ(std::string(outputName), base + "\\plain\\\xE8\xA1\xA8");

  test::WriteBytes(settings, "");
  StoreRememberedPaths(settings.c_str(), inputName, outputName);
  EXPECT_EQ(test::ReadBytes(settings), content);

  // "é" has no form in code page 932: both names go as UTF-8 after the mark.
  const std::string cafe = base + "\\plain\\caf\xC3\xA9.txt";
  StoreRememberedPaths(settings.c_str(), inputName, cafe.c_str());
  EXPECT_EQ(test::ReadBytes(settings),
            "\xEF\xBB\xBF" + std::string(inputName) + "\r\n" + cafe + "\r\n");
}

// The longest path that the system under the tests can hold: the buffer's
// limit on Windows.  Wine names a file of drive Z: on its host as the
// prefix's folder, "/dosdevices/z:" and the rest of the path, which must fit
// in the host's 4,096 bytes, so there the prefix takes its share.
std::size_t LongestPath() {
  wchar_t prefix[kPathCapacity];
  const DWORD length = GetEnvironmentVariableW(L"WINEPREFIX", prefix, kPathCapacity);
  const std::size_t host = length == 0 || length >= kPathCapacity ? 0 : length + 16;
  return kPathCapacity - 1 - host;
}

// A path at that limit, far beyond the 260 characters of the old calls,
// goes through every file call.
TEST(Win32LongPaths, EveryFileCallTakesAPathOfTheBuffersLength) {
  const std::size_t longest = LongestPath();
  ASSERT_GT(longest, 3500u);
  const std::wstring root = GetFileAttributesW(L"Z:\\tmp") != INVALID_FILE_ATTRIBUTES
                                ? L"Z:\\tmp"
                                : test::TempFolder().path().parent_path().wstring();
  const std::wstring top = root + L"\\zorep-long-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                           std::to_wstring(GetTickCount64());
  ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + top).c_str(), nullptr));
  std::wstring folder = top;
  // Under Wine the new file's name beside it must fit the host's limit too.
  const std::wstring leaf = L"\\report-of-a-name-longer-than-the-new-files.txt";
  while (folder.size() + 201 + leaf.size() < longest) {
    folder += L"\\" + std::wstring(200, L'd');
    ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + folder).c_str(), nullptr));
  }
  const std::size_t fill = longest - folder.size() - leaf.size();
  folder += L"\\" + std::wstring(fill - 1, L'e');
  ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + folder).c_str(), nullptr));
  const std::wstring wide = folder + leaf;
  const std::string path(wide.begin(), wide.end());  // all ASCII
  ASSERT_EQ(path.size(), longest);

  platform::Replacement replacement;
  ASSERT_TRUE(
      platform::BeginReplacement(path.c_str(), platform::LinkUse::kReplaceTarget, replacement));
  EXPECT_EQ(platform::WriteBytes(replacement.file, "long", 4), 4u);
  ASSERT_EQ(platform::CommitReplacement(replacement), platform::ReplacementEnd::kDone);
  EXPECT_TRUE(platform::PathExists(path.c_str()));
  EXPECT_TRUE(platform::PathExists(std::string(folder.begin(), folder.end()).c_str()));
  const platform::File file = platform::OpenForReading(path.c_str());
  ASSERT_TRUE(platform::IsOpen(file));
  char bytes[8] = {};
  EXPECT_EQ(platform::ReadBytes(file, bytes, sizeof bytes), 4u);
  platform::CloseFile(file);
  EXPECT_STREQ(bytes, "long");
  EXPECT_EQ(platform::RemoveFile(path.c_str()), platform::FileError::kNone);
  EXPECT_FALSE(platform::PathExists(path.c_str()));

  // A name that does not fit the buffer is refused as too long, not cut.
  const std::string longer = path + std::string(kPathCapacity - longest, 'x');
  EXPECT_FALSE(
      platform::BeginReplacement(longer.c_str(), platform::LinkUse::kReplaceTarget, replacement));
  EXPECT_EQ(replacement.error, platform::FileError::kNameTooLong);

  while (folder.size() > top.size()) {
    RemoveDirectoryW((L"\\\\?\\" + folder).c_str());
    folder.resize(folder.rfind(L'\\'));
  }
  RemoveDirectoryW((L"\\\\?\\" + top).c_str());
}

// Once the process is prepared, a library is looked for in the system's
// folder alone: the probe library beside the test program, which loads
// from there when asked to, is no longer found by its name.
TEST(Win32Libraries, TheProgramsFolderIsNotSearchedOncePrepared) {
  const HMODULE beside =
      LoadLibraryExW(L"zorep_probe.dll", nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR);
  ASSERT_NE(beside, nullptr) << "the probe library must lie beside the test program";
  FreeLibrary(beside);
  platform::PrepareProcess();
  SetLastError(0xDEADBEEF);
  EXPECT_EQ(LoadLibraryW(L"zorep_probe.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  const HMODULE system = LoadLibraryW(L"version.dll");
  EXPECT_NE(system, nullptr) << "the system's own libraries still load";
  if (system != nullptr)
    FreeLibrary(system);
}

// Windows picks the icon's image by the size it needs; each one that
// zorep.exe carries loads at its own size and shows the drawing. The
// 256-pixel image, a PNG image, has borders a 32nd of its size wide,
// which no scaled-up smaller image has.
TEST(Win32Icon, EveryImageLoadsAtItsOwnSize) {
  const HMODULE exe = LoadLibraryExW(std::filesystem::path(ZOREP_EXE).wstring().c_str(), nullptr,
                                     LOAD_LIBRARY_AS_IMAGE_RESOURCE | LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(exe, nullptr) << ZOREP_EXE;
  constexpr COLORREF kBorder = RGB(0x40, 0x40, 0x40);
  constexpr COLORREF kPaper = RGB(0xFF, 0xFF, 0xFF);
  constexpr COLORREF kTitle = RGB(0xC0, 0x30, 0x30);
  struct Point {
    int size, x, y;
    COLORREF colour;
  };
  // The drawing's grid lines fall at (line * size + 8) / 16.
  const Point points[] = {
      {16, 3, 8, kBorder},     {16, 6, 6, kPaper},      {16, 6, 4, kTitle},
      {24, 5, 12, kBorder},    {24, 6, 12, kPaper},     {24, 9, 6, kTitle},
      {32, 6, 16, kBorder},    {32, 12, 12, kPaper},    {32, 12, 8, kTitle},
      {48, 9, 24, kBorder},    {48, 18, 18, kPaper},    {48, 18, 12, kTitle},
      {256, 48, 128, kBorder}, {256, 55, 128, kBorder}, {256, 56, 128, kPaper},
      {256, 96, 64, kTitle},
  };
  for (const int size : {16, 24, 32, 48, 256}) {
    SCOPED_TRACE(size);
    const HICON icon =
        static_cast<HICON>(LoadImageW(exe, MAKEINTRESOURCEW(1), IMAGE_ICON, size, size, 0));
    ASSERT_NE(icon, nullptr);
    ICONINFO info;
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP bitmap;
    ASSERT_EQ(GetObjectW(info.hbmColor, sizeof bitmap, &bitmap), static_cast<int>(sizeof bitmap));
    EXPECT_EQ(bitmap.bmWidth, size);
    EXPECT_EQ(bitmap.bmHeight, size);
    BITMAPINFO format = {};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = size;
    format.bmiHeader.biHeight = -size;  // from the top row down
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size) * size);
    const HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetDIBits(screen, info.hbmColor, 0, size, pixels.data(), &format, DIB_RGB_COLORS),
              size);
    ReleaseDC(nullptr, screen);
    for (const Point& point : points) {
      if (point.size == size) {
        const std::uint32_t bgr = pixels[static_cast<std::size_t>(point.y) * size + point.x];
        EXPECT_EQ(RGB(bgr >> 16 & 0xFF, bgr >> 8 & 0xFF, bgr & 0xFF), point.colour)
            << "at (" << point.x << ", " << point.y << ")";
      }
    }
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(icon);
  }
  FreeLibrary(exe);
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

// ---------------------------------------------------------------------------
// What a replacement keeps on Windows, and what killed runs leave.

class Win32ReplacementTest : public ::testing::Test {
 protected:
  // Replaces `path` with `content`: how it ended, or nullopt when it could
  // not begin.
  static bool Replace(const std::string& path, const std::string& content,
                      platform::ReplacementEnd& end) {
    static platform::Replacement replacement;
    if (!platform::BeginReplacement(path.c_str(), platform::LinkUse::kReplaceTarget, replacement)) {
      return false;
    }
    const auto size = static_cast<std::uint32_t>(content.size());
    EXPECT_EQ(platform::WriteBytes(replacement.file, content.data(), size), size);
    end = platform::CommitReplacement(replacement);
    return true;
  }

  // The names in the folder, in order.
  std::vector<std::string> Listing() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  static DWORD AttributesOf(const std::string& path) { return GetFileAttributesA(path.c_str()); }

  test::TempFolder folder_;
  const std::string report_ = folder_.Child("report.txt");
};

// The read-only attribute protects a report, even where the system would
// let this process write it (Wine does, for root).
TEST_F(Win32ReplacementTest, AReadOnlyFileIsNotReplaced) {
  test::WriteBytes(report_, "old");
  ASSERT_TRUE(SetFileAttributesA(report_.c_str(), FILE_ATTRIBUTE_READONLY));
  static platform::Replacement replacement;
  EXPECT_FALSE(
      platform::BeginReplacement(report_.c_str(), platform::LinkUse::kReplaceTarget, replacement));
  EXPECT_EQ(replacement.error, platform::FileError::kReadOnly);
  SetFileAttributesA(report_.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(test::ReadBytes(report_), "old");
  EXPECT_EQ(Listing(), std::vector<std::string>{"report.txt"});
}

// The new file takes the old one's attributes, which Wine's ReplaceFileW
// does not carry over; and the archive attribute, as any file written gets.
TEST_F(Win32ReplacementTest, AttributesAreKept) {
  for (const DWORD attributes :
       {DWORD{FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE},
        DWORD{FILE_ATTRIBUTE_HIDDEN}, DWORD{FILE_ATTRIBUTE_ARCHIVE}}) {
    SCOPED_TRACE(attributes);
    test::WriteBytes(report_, "old");
    ASSERT_TRUE(SetFileAttributesA(report_.c_str(), attributes));
    platform::ReplacementEnd end;
    ASSERT_TRUE(Replace(report_, "new", end));
    EXPECT_EQ(end, platform::ReplacementEnd::kDone);
    EXPECT_EQ(AttributesOf(report_), attributes | FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(test::ReadBytes(report_), "new");
    SetFileAttributesA(report_.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(Listing(), std::vector<std::string>{"report.txt"});
  }
}

// A report with a second hard link is written in place: both names see the
// new content, and the copy of the old one is gone.
TEST_F(Win32ReplacementTest, AHardLinkIsWrittenInPlace) {
  test::WriteBytes(report_, "an older and longer content");
  const std::string link = folder_.Child("link.txt");
  ASSERT_TRUE(CreateHardLinkA(link.c_str(), report_.c_str(), nullptr));
  platform::ReplacementEnd end;
  ASSERT_TRUE(Replace(report_, "new", end));
  EXPECT_EQ(end, platform::ReplacementEnd::kDone);
  EXPECT_EQ(test::ReadBytes(report_), "new");
  EXPECT_EQ(test::ReadBytes(link), "new");
  EXPECT_EQ(Listing(), (std::vector<std::string>{"link.txt", "report.txt"}));
}

// A run that dies lets go of its files without removing them.
void Die(platform::Replacement& replacement) {
  if (replacement.file.handle != replacement.state.held.handle) {
    platform::CloseFile(replacement.file);
  }
  platform::CloseFile(replacement.state.held);
  platform::CloseFile(replacement.state.copy);
}

// Sixteen runs that died at once left their new files (the name of one
// such file with sixteen random parts); a living run holds one; a file of
// another report's is there too.  The next replacement of the report
// removes the dead runs' files, leaves the others, and replaces the report.
TEST_F(Win32ReplacementTest, WhatDeadRunsLeftIsSwept) {
  static platform::Replacement dead;
  ASSERT_TRUE(platform::BeginReplacement(report_.c_str(), platform::LinkUse::kReplaceTarget, dead));
  EXPECT_EQ(platform::WriteBytes(dead.file, "unfinished", 10), 10u);
  Die(dead);
  ASSERT_EQ(Listing().size(), 1u);
  const std::string name = Listing()[0];
  ASSERT_EQ(name.size(), 35u);
  for (int i = 0; i < 16; ++i) {
    char random[9];
    std::snprintf(random, sizeof random, "%08x", 0x1000 * i + 7);
    test::WriteBytes(folder_.Child(name.substr(0, 23) + random + ".tmp"), "unfinished");
  }
  std::string other = name;
  other[7] = other[7] == '0' ? '1' : '0';  // another destination's
  test::WriteBytes(folder_.Child(other), "another report's");
  EXPECT_EQ(Listing().size(), 18u);

  static platform::Replacement living;
  ASSERT_TRUE(
      platform::BeginReplacement(report_.c_str(), platform::LinkUse::kReplaceTarget, living));
  EXPECT_EQ(Listing().size(), 2u) << "the dead runs' files are gone";
  platform::ReplacementEnd end;
  ASSERT_TRUE(Replace(report_, "new", end));
  EXPECT_EQ(end, platform::ReplacementEnd::kDone);
  EXPECT_EQ(Listing().size(), 3u) << "the report, the living run's file and the other one";
  EXPECT_EQ(platform::AbandonReplacement(living), platform::ReplacementEnd::kUndone);
  EXPECT_EQ(Listing(), (std::vector<std::string>{other, "report.txt"}));
  EXPECT_EQ(test::ReadBytes(report_), "new");
}

// A run that died while it wrote a hard-linked report in place left the
// copy of the old report: the next replacement writes it back first, so
// the old bytes are there again even when that replacement is given up.
TEST_F(Win32ReplacementTest, ACopyLeftByADeadRunIsWrittenBack) {
  test::WriteBytes(report_, "the old report");
  const std::string link = folder_.Child("link.txt");
  ASSERT_TRUE(CreateHardLinkA(link.c_str(), report_.c_str(), nullptr));
  static platform::Replacement dead;
  ASSERT_TRUE(platform::BeginReplacement(report_.c_str(), platform::LinkUse::kReplaceTarget, dead));
  EXPECT_EQ(platform::WriteBytes(dead.file, "half", 4), 4u);
  Die(dead);
  EXPECT_EQ(test::ReadBytes(link), "halfold report");
  EXPECT_EQ(Listing().size(), 3u);
  static platform::Replacement next;
  ASSERT_TRUE(platform::BeginReplacement(report_.c_str(), platform::LinkUse::kReplaceTarget, next));
  EXPECT_EQ(platform::AbandonReplacement(next), platform::ReplacementEnd::kUndone);
  EXPECT_EQ(test::ReadBytes(report_), "the old report");
  EXPECT_EQ(test::ReadBytes(link), "the old report");
  EXPECT_EQ(Listing(), (std::vector<std::string>{"link.txt", "report.txt"}));
}

// A run stopped between the two renames of ReplaceFileW: the old report is
// aside under a copy's name, the new one under its own, and the report's
// name is empty.  The next replacement puts the old report back before
// anything else (never deleting it as a leftover new file), so even given
// up it leaves the old report in place.
TEST_F(Win32ReplacementTest, AReportMovedAsideByADeadRunIsPutBack) {
  test::WriteBytes(report_, "the old report");
  static platform::Replacement dead;
  ASSERT_TRUE(platform::BeginReplacement(report_.c_str(), platform::LinkUse::kReplaceTarget, dead));
  EXPECT_EQ(platform::WriteBytes(dead.file, "the new one", 11), 11u);
  const std::string made = dead.state.temporary;
  Die(dead);
  const std::string aside = made.substr(0, made.size() - 4) + ".bak";
  ASSERT_TRUE(MoveFileExA(report_.c_str(), aside.c_str(), 0));
  EXPECT_EQ(Listing().size(), 2u);

  static platform::Replacement next;
  ASSERT_TRUE(platform::BeginReplacement(report_.c_str(), platform::LinkUse::kReplaceTarget, next));
  EXPECT_STREQ(next.kept, "");
  EXPECT_EQ(platform::AbandonReplacement(next), platform::ReplacementEnd::kUndone);
  EXPECT_EQ(test::ReadBytes(report_), "the old report");
  EXPECT_EQ(Listing(), (std::vector<std::string>{"report.txt"}));
}

// A copy that a dead run left and that does not prove itself a whole copy
// of the report (cut short, or the aside of a replacement that had
// finished) is never written back: it stays, and the replacement names it.
TEST_F(Win32ReplacementTest, ACopyThatDoesNotProveItselfIsKept) {
  test::WriteBytes(report_, "the old report");
  const std::string link = folder_.Child("link.txt");
  ASSERT_TRUE(CreateHardLinkA(link.c_str(), report_.c_str(), nullptr));
  static platform::Replacement dead;
  ASSERT_TRUE(platform::BeginReplacement(report_.c_str(), platform::LinkUse::kReplaceTarget, dead));
  EXPECT_EQ(platform::WriteBytes(dead.file, "half", 4), 4u);
  const std::string copy = dead.state.copyName;
  Die(dead);
  const std::string whole = test::ReadBytes(copy);
  ASSERT_GT(whole.size(), 64u);
  test::WriteBytes(copy, whole.substr(0, whole.size() - 3));

  static platform::Replacement next;
  ASSERT_TRUE(platform::BeginReplacement(report_.c_str(), platform::LinkUse::kReplaceTarget, next));
  EXPECT_EQ(std::string(next.kept), copy);
  EXPECT_EQ(platform::WriteBytes(next.file, "new", 3), 3u);
  EXPECT_EQ(platform::CommitReplacement(next), platform::ReplacementEnd::kDone);
  EXPECT_EQ(test::ReadBytes(link), "new");
  EXPECT_EQ(test::ReadBytes(copy), whole.substr(0, whole.size() - 3));
  EXPECT_EQ(Listing().size(), 3u);
}

// ---------------------------------------------------------------------------
// One failing Win32 call at a time, through the layer's table: the old
// report keeps its bytes (or there is still none), nothing is left beside
// it, and the replacement says how it ended and why.

struct Win32Fault {
  static inline DWORD error = ERROR_DISK_FULL;
  static inline int writesLeft = 0;

  static HANDLE WINAPI CreateNew(LPCWSTR name, DWORD access, DWORD share,
                                 LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD flags,
                                 HANDLE model) {
    if (disposition == CREATE_NEW) {
      SetLastError(error);
      return INVALID_HANDLE_VALUE;
    }
    return CreateFileW(name, access, share, security, disposition, flags, model);
  }
  static BOOL WINAPI Write(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED) {
    SetLastError(error);
    return FALSE;
  }
  // Every write after the first `writesLeft` fails.
  static BOOL WINAPI WriteUpTo(HANDLE file, LPCVOID bytes, DWORD count, LPDWORD done,
                               LPOVERLAPPED overlapped) {
    if (--writesLeft < 0) {
      SetLastError(error);
      return FALSE;
    }
    return WriteFile(file, bytes, count, done, overlapped);
  }
  static BOOL WINAPI Flush(HANDLE) {
    SetLastError(error);
    return FALSE;
  }
  static BOOL WINAPI SetInformation(HANDLE handle, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID data,
                                    DWORD size) {
    if (kind == FileBasicInfo) {
      SetLastError(error);
      return FALSE;
    }
    return SetFileInformationByHandle(handle, kind, data, size);
  }
  static BOOL WINAPI Move(LPCWSTR, LPCWSTR, DWORD) {
    SetLastError(error);
    return FALSE;
  }
  static BOOL WINAPI Replace(LPCWSTR, LPCWSTR, LPCWSTR, DWORD, LPVOID, LPVOID) {
    SetLastError(error);
    return FALSE;
  }
  // ReplaceFileW that moved the old file aside and then failed to move the
  // new one in: the documented ERROR_UNABLE_TO_MOVE_REPLACEMENT_2.
  static BOOL WINAPI ReplaceHalfway(LPCWSTR replaced, LPCWSTR, LPCWSTR backup, DWORD, LPVOID,
                                    LPVOID) {
    MoveFileExW(replaced, backup, 0);
    SetLastError(ERROR_UNABLE_TO_MOVE_REPLACEMENT_2);
    return FALSE;
  }
  static BOOL WINAPI Delete(LPCWSTR) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
};

TEST_F(Win32ReplacementTest, EachFailingCallKeepsTheOldReport) {
  using platform::FileError;
  using platform::ReplacementEnd;
  struct Row {
    const char* what;
    bool existing;  // a report is there before
    void (*arrange)(platform::SystemCalls& calls);
    bool begins;         // BeginReplacement succeeds
    ReplacementEnd end;  // how the commit ends (the write fails: the abandon)
    FileError cause;
  } const rows[] = {
      {"CreateFileW of the new file", true,
       [](platform::SystemCalls& calls) { calls.createFile = Win32Fault::CreateNew; }, false,
       ReplacementEnd::kUndone, FileError::kNoSpace},
      {"WriteFile", true, [](platform::SystemCalls& calls) { calls.writeFile = Win32Fault::Write; },
       true, ReplacementEnd::kUndone, FileError::kNoSpace},
      {"FlushFileBuffers", true,
       [](platform::SystemCalls& calls) { calls.flushFileBuffers = Win32Fault::Flush; }, true,
       ReplacementEnd::kUndone, FileError::kNoSpace},
      {"SetFileInformationByHandle", true,
       [](platform::SystemCalls& calls) { calls.setFileInformation = Win32Fault::SetInformation; },
       true, ReplacementEnd::kUndone, FileError::kNoSpace},
      {"MoveFileExW to a new name", false,
       [](platform::SystemCalls& calls) { calls.moveFile = Win32Fault::Move; }, true,
       ReplacementEnd::kUndone, FileError::kNoSpace},
      {"ReplaceFileW, nothing moved", true,
       [](platform::SystemCalls& calls) { calls.replaceFile = Win32Fault::Replace; }, true,
       ReplacementEnd::kUndone, FileError::kNoSpace},
      {"ReplaceFileW, the old file moved aside", true,
       [](platform::SystemCalls& calls) { calls.replaceFile = Win32Fault::ReplaceHalfway; }, true,
       ReplacementEnd::kUndone, FileError::kOther},
      {"DeleteFileW of the new file after a failure", true,
       [](platform::SystemCalls& calls) {
         calls.replaceFile = Win32Fault::Replace;
         calls.deleteFile = Win32Fault::Delete;
       },
       true, ReplacementEnd::kUndoneLeftover, FileError::kNoSpace},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::filesystem::remove(report_);
    if (row.existing) {
      test::WriteBytes(report_, "the old report");
    }
    const platform::SystemCalls saved = platform::FileSystemCalls();
    row.arrange(platform::FileSystemCalls());
    static platform::Replacement replacement;
    const bool begun =
        platform::BeginReplacement(report_.c_str(), platform::LinkUse::kReplaceTarget, replacement);
    EXPECT_EQ(begun, row.begins);
    FileError cause = replacement.error;
    if (begun) {
      const bool written = platform::WriteBytes(replacement.file, "new", 3) == 3;
      // A failed write names its cause in the file, the rest in the replacement.
      const FileError writeCause = replacement.file.error;
      const ReplacementEnd end = written ? platform::CommitReplacement(replacement)
                                         : platform::AbandonReplacement(replacement);
      EXPECT_EQ(end, row.end);
      cause = written ? replacement.error : writeCause;
    }
    EXPECT_EQ(cause, row.cause);
    platform::FileSystemCalls() = saved;
    if (row.existing) {
      EXPECT_EQ(test::ReadBytes(report_), "the old report");
    } else {
      EXPECT_FALSE(std::filesystem::exists(report_));
    }
    if (row.end == ReplacementEnd::kUndoneLeftover) {
      EXPECT_EQ(Listing().size(), 2u) << "the new file stays, as said";
      platform::ReplacementEnd next;
      ASSERT_TRUE(Replace(report_, "new", next));  // which sweeps it
      EXPECT_EQ(next, ReplacementEnd::kDone);
    }
    EXPECT_EQ(Listing(), row.existing || row.end == ReplacementEnd::kUndoneLeftover
                             ? std::vector<std::string>{"report.txt"}
                             : std::vector<std::string>{});
  }
}

// A hard-linked report written in place: the write fails, and so does the
// write-back of the old bytes.  The replacement says the report is
// incomplete and names its copy, which stays; the next replacement proves
// the copy, writes it back first, and then replaces the report.
TEST_F(Win32ReplacementTest, AFailedWriteAndAFailedUndoSayTheReportIsIncomplete) {
  test::WriteBytes(report_, "the old report");
  const std::string link = folder_.Child("link.txt");
  ASSERT_TRUE(CreateHardLinkA(link.c_str(), report_.c_str(), nullptr));
  const platform::SystemCalls saved = platform::FileSystemCalls();
  Win32Fault::writesLeft = 3;  // the copy: its blank header, its bytes, its header
  platform::FileSystemCalls().writeFile = Win32Fault::WriteUpTo;
  static platform::Replacement replacement;
  ASSERT_TRUE(
      platform::BeginReplacement(report_.c_str(), platform::LinkUse::kReplaceTarget, replacement));
  EXPECT_EQ(platform::WriteBytes(replacement.file, "new", 3), 0u);
  EXPECT_EQ(replacement.file.error, platform::FileError::kNoSpace);
  EXPECT_EQ(platform::AbandonReplacement(replacement), platform::ReplacementEnd::kIncomplete);
  platform::FileSystemCalls() = saved;
  const std::string copy = replacement.kept;
  EXPECT_EQ(Listing().size(), 3u);
  EXPECT_TRUE(std::filesystem::exists(copy));

  platform::ReplacementEnd end;
  ASSERT_TRUE(Replace(report_, "new", end));
  EXPECT_EQ(end, platform::ReplacementEnd::kDone);
  EXPECT_EQ(test::ReadBytes(link), "new");
  EXPECT_EQ(Listing(), (std::vector<std::string>{"link.txt", "report.txt"}));
}

// A hard-linked report is written in place only behind a whole copy: when
// the copy cannot be written, nothing of the report is touched and the
// replacement does not begin.
TEST_F(Win32ReplacementTest, ACopyThatCannotBeWrittenKeepsTheReportAsItIs) {
  test::WriteBytes(report_, "the old report");
  const std::string link = folder_.Child("link.txt");
  ASSERT_TRUE(CreateHardLinkA(link.c_str(), report_.c_str(), nullptr));
  const platform::SystemCalls saved = platform::FileSystemCalls();
  for (const int writes : {0, 1}) {  // the copy's blank header; its bytes
    SCOPED_TRACE(writes);
    Win32Fault::error = ERROR_DISK_FULL;
    Win32Fault::writesLeft = writes;
    platform::FileSystemCalls().writeFile = Win32Fault::WriteUpTo;
    static platform::Replacement replacement;
    EXPECT_FALSE(platform::BeginReplacement(report_.c_str(), platform::LinkUse::kReplaceTarget,
                                            replacement));
    EXPECT_EQ(replacement.error, platform::FileError::kNoSpace);
    platform::FileSystemCalls() = saved;
    EXPECT_EQ(test::ReadBytes(report_), "the old report");
    EXPECT_EQ(Listing(), (std::vector<std::string>{"link.txt", "report.txt"}));
  }
}

}  // namespace
}  // namespace zorep
