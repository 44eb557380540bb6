/*
 * Implements the shared test helpers: temporary and working folders, whole-file reads and writes,
 * code page 932 decoding, the scripted user, and the game's registry entry as each test needs it.
 * A global GoogleTest environment points the user's state folder at a temporary folder before the
 * first test and removes it after the last. On Windows, GameRegistry and NoGameRegistry work on
 * the machine's registry in its 32-bit view. Elsewhere they build a Wine prefix whose
 * dosdevices/c: links to a folder of the test's own, set WINEPREFIX to it, and write a whole
 * system.reg on each call that sets the key, so only the last such call counts.
 */
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include "ui/words.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <iconv.h>

#include <cstdlib>
#endif

namespace zorep::test {

namespace {

// The user's own folder for programs, where zorep.ini goes when the working
// folder refuses it, is a folder of the tests' own: no test reads a
// zorep.ini of the machine's user, or leaves one there.
class UserStateFolder final : public ::testing::Environment {
 public:
  // Runs once, before any test; the third argument of setenv replaces any value the user's
  // environment already had.
  void SetUp() override {
    folder_ = std::make_unique<TempFolder>();
#if defined(_WIN32)
    SetEnvironmentVariableW(L"LOCALAPPDATA", folder_->path().wstring().c_str());
#else
    setenv("XDG_STATE_HOME", folder_->path().c_str(), 1);
#endif
  }
  // Runs after the last test and removes the folder, with any zorep.ini a test left in it.
  void TearDown() override {
    folder_.reset();
  }

 private:
  std::unique_ptr<TempFolder> folder_;
};

// Registering in a static initializer means every test binary that links this file gets the
// environment; GoogleTest owns and deletes the object.
[[maybe_unused]] ::testing::Environment* const kUserStateFolder =
    ::testing::AddGlobalTestEnvironment(new UserStateFolder);

}  // namespace

TempFolder::TempFolder() {
  // Shared by every TempFolder in the process, so two folders made at the same clock tick still
  // get different names.
  static std::atomic<int> counter{0};
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  path_ = std::filesystem::temp_directory_path() /
          ("zorep-test-" + std::to_string(stamp) + "-" + std::to_string(counter++));
  // The throwing overload: a folder that cannot be made fails the test at once.
  std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
  // The error_code overload keeps the destructor from throwing; anything left behind is ignored.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempFolder::Child(const std::string& name) const {
  // Joined as text with this system's separator rather than with path's operator/, so tests get a
  // narrow path string.
  return path_.string() + Sep() + name;
}

// The previous folder is captured before the change and restored by the destructor; nested
// WorkingFolders must end in reverse order.
WorkingFolder::WorkingFolder(const std::filesystem::path& folder)
    : previous_(std::filesystem::current_path()) {
  std::filesystem::current_path(folder);
}

WorkingFolder::~WorkingFolder() {
  std::filesystem::current_path(previous_);
}

// `trunc` replaces whatever the file held. A failed ASSERT_TRUE returns only from this helper, not
// from the calling test.
void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << path;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool Exists(const std::string& path) {
  return platform::PathExists(path.c_str());
}

// Empty input returns early: MultiByteToWideChar treats a zero length as a failure.
std::string Cp932ToUtf8(const std::string& text) {
  if (text.empty()) {
    return "";
  }
#if defined(_WIN32)
  // Every code page 932 character lies in the Basic Multilingual Plane, so each input byte yields
  // at most one UTF-16 unit.
  std::wstring wide(text.size(), L'\0');
  const int units = MultiByteToWideChar(932, 0, text.data(), static_cast<int>(text.size()),
                                        wide.data(), static_cast<int>(wide.size()));
  // No UTF-16 unit takes more than four UTF-8 bytes; a failed conversion returns 0 and leaves the
  // result empty.
  std::string out(static_cast<std::size_t>(units) * 4, '\0');
  const int written = WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, out.data(),
                                          static_cast<int>(out.size()), nullptr, nullptr);
  out.resize(written > 0 ? static_cast<std::size_t>(written) : 0);
  return out;
#else
  const iconv_t converter = iconv_open("UTF-8", "CP932");
  EXPECT_NE(converter, reinterpret_cast<iconv_t>(-1));  // NOLINT(performance-no-int-to-ptr)
  std::string in = text;
  // Three UTF-8 bytes per input byte suffice: a single-byte character takes at most three, and a
  // double-byte character at most three for its two bytes.
  std::string out(text.size() * 3, '\0');
  // iconv takes non-const pointers and advances them, so it works on a copy of the input.
  char* inNext = in.data();
  std::size_t inLeft = in.size();
  char* outNext = out.data();
  std::size_t outLeft = out.size();
  EXPECT_NE(iconv(converter, &inNext, &inLeft, &outNext, &outLeft), static_cast<std::size_t>(-1))
      << "not code page 932";
  iconv_close(converter);
  // `outLeft` is the space iconv left unused, so the difference is the number of bytes it wrote.
  out.resize(out.size() - outLeft);
  return out;
#endif
}

std::string Sep() {
  return std::string(1, kPathSeparator);
}

// GoogleTest finds these PrintTo overloads by argument-dependent lookup when an expectation on
// Told or Asked fails. The cause is also printed as a number, so a cause without English words is
// still identifiable.
void PrintTo(const Told& told, std::ostream* out) {
  *out << '"' << ui::TextOf(told.message, ui::Language::kEnglish) << '"';
  // A null cause text prints as "none".
  const char* const cause = ui::CauseOf(told.cause, ui::Language::kEnglish);
  *out << " with cause " << (cause != nullptr ? cause : "none") << " ("
       << static_cast<int>(told.cause) << ")";
  if (!told.file.empty()) {
    *out << " about " << told.file;
  }
  if (!told.kept.empty()) {
    *out << ", kept " << told.kept;
  }
}

void PrintTo(const Asked& asked, std::ostream* out) {
  *out << '"' << ui::TextOf(asked.question, ui::Language::kEnglish) << "\" about " << asked.name;
}

// Null file and kept pointers become "", so recorded notices compare by value with expected Told
// entries.
void ScriptedUser::Tell(const Notice& notice) {
  told.push_back({notice.message, notice.cause, notice.file != nullptr ? notice.file : "",
                  notice.kept != nullptr ? notice.kept : ""});
}

// Every question is recorded and answered the same way, from the reply given at construction.
bool ScriptedUser::Ask(Question question, const char* name) {
  asked.push_back({question, name});
  return reply_ == Reply::kYes;
}

void ScriptedUser::ReportWritten(const char* path, std::uint32_t bytes) {
  written.push_back(std::string(path) + " " + std::to_string(bytes));
}

// The dialog is recorded before it is answered, so a cancelled dialog is still seen; a null
// initial folder is stored as "<null>".
bool ScriptedUser::ChooseFile(const DialogRequest& request) {
  dialogs.push_back({request.dialog, request.file, request.maxFile,
                     request.initialFolder != nullptr ? request.initialFolder : "<null>"});
  // Running past the script and an empty answer both mean Cancel; `next_` still advances, so each
  // later dialog takes its own answer.
  if (next_ >= answers_.size() || answers_[next_].empty()) {
    ++next_;
    return false;
  }
  const std::string& answer = answers_[next_++];
  // The answer and its terminator must fit in maxFile. With maxFile 260, a 260-character answer
  // needs 261 bytes, so the buffer is zeroed and the dialog still reports success with an empty
  // name.
  if (answer.size() + 1 > request.maxFile) {  // confirmed, but never cut: no name at all
    std::memset(request.file, 0, request.maxFile);
    return true;
  }
  // Copies the terminator too.
  std::memcpy(request.file, answer.c_str(), answer.size() + 1);
  return true;
}

}  // namespace zorep::test

namespace zorep::test {

// Builds a system.reg with a fixed header, then one section per entry, in the order given.
std::string SystemRegText(const std::vector<RegistrySection>& sections) {
  std::string text =
      "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win64\n\n";
  for (const RegistrySection& section : sections) {
    text += '[';
    // Each backslash of the key is doubled, as system.reg writes key names: Software\Kelvane
    // becomes [Software\\Kelvane].
    for (const char c : section.key) {
      text += c;
      if (c == '\\')
        text += c;
    }
    // A fixed timestamp and #time line follow each header; a blank line ends the section.
    text += "] 1700000000\n#time=1d9a2b3c4d5e6f7\n" + section.lines + "\n\n";
  }
  return text;
}

void WriteSystemReg(const std::string& prefix, const std::vector<RegistrySection>& sections) {
  std::filesystem::create_directories(prefix);
  WriteBytes(prefix + Sep() + "system.reg", SystemRegText(sections));
}

// Backslashes and quotes are escaped with a backslash, so C:\X gives "C:\\X".
std::string StringValueLine(const std::string& name, const std::string& value) {
  std::string line = "\"" + name + "\"=\"";
  for (const char c : value) {
    if (c == '\\' || c == '"')
      line += '\\';
    line += c;
  }
  return line + "\"";
}

namespace {

// The key name in its native form; KEY_WOW64_32KEY below selects the 32-bit view on Windows.
constexpr char kKey[] = "Software\\Kelvane\\Setup";

#if defined(_WIN32)

void DeleteGameKey() {
  // The result is ignored, so a key that is already absent is no failure.
  RegDeleteKeyExA(HKEY_LOCAL_MACHINE, kKey, KEY_WOW64_32KEY, 0);
}

HKEY CreateGameKey() {
  HKEY key = nullptr;
  EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0,
                            KEY_ALL_ACCESS | KEY_WOW64_32KEY, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // After a failed creation the handle stays null and the caller goes on with it.
  return key;
}

#else

// The section of the key as the game's 32-bit installer leaves it in a
// 64-bit prefix, and one value line (or none), after a key of another
// program with a value of the same name.
void WriteGameKey(const std::filesystem::path& prefix, const std::string& valueLine) {
  // Every call rewrites the whole system.reg. A key of another program holding a Kz_arc value
  // comes first, then the game's key in the Wow6432Node view.
  WriteSystemReg(prefix.string(),
                 {{"Software\\Microsoft\\Windows", StringValueLine("Kz_arc", "C:\\Wrong\\Key")},
                  {"Software\\Wow6432Node\\Kelvane\\Setup", valueLine}});
}

// Replaces any WINEPREFIX of the process for the test's duration.
void SetPrefix(const std::string& prefix) {
  setenv("WINEPREFIX", prefix.c_str(), 1);
}

#endif

}  // namespace

// The members drive_ and prefix_ exist before this body runs. Elsewhere the prefix's dosdevices/c:
// is a symbolic link to drive_, the way Wine maps drive letters, and creating it throws if it
// fails.
GameRegistry::GameRegistry() {
#if defined(_WIN32)
  DeleteGameKey();
#else
  std::filesystem::create_directories(prefix_.path() / "dosdevices");
  std::filesystem::create_directory_symlink(drive_.path(), prefix_.path() / "dosdevices" / "c:");
  SetPrefix(prefix_.path().string());
#endif
}

GameRegistry::~GameRegistry() {
#if defined(_WIN32)
  DeleteGameKey();
#else
  // WINEPREFIX is removed, not restored to any earlier value.
  unsetenv("WINEPREFIX");
#endif
}

// Takes a '/'-separated path relative to drive C:. For "Games/X" in a Wine prefix it returns
// "C:\Games\X" and <prefix>/dosdevices/c:/Games/X, which reaches the same folder through the link.
GameRegistry::Folder GameRegistry::MakeFolder(const std::string& relative) {
  std::filesystem::create_directories(drive_.path() / relative);
  std::string windows = relative;
  for (char& c : windows) {
    if (c == '/')
      c = '\\';
  }
#if defined(_WIN32)
  // On Windows both names are the real path under drive_.
  const std::string local = drive_.path().string() + "\\" + windows;
  return {local, local};
#else
  return {"C:\\" + windows, prefix_.path().string() + "/dosdevices/c:/" + relative};
#endif
}

void GameRegistry::SetString(const std::string& value) {
#if defined(_WIN32)
  const HKEY key = CreateGameKey();
  // The size given for REG_SZ includes the terminator.
  RegSetValueExA(key, "Kz_arc", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>(value.size() + 1));
  RegCloseKey(key);
#else
  WriteGameKey(prefix_.path(), StringValueLine("Kz_arc", value));
#endif
}

void GameRegistry::SetNumber(std::uint32_t value) {
#if defined(_WIN32)
  const HKEY key = CreateGameKey();
  RegSetValueExA(key, "Kz_arc", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(key);
#else
  char line[64];
  // A number is written as a dword line with eight hex digits, e.g. 67 gives
  // "Kz_arc"=dword:00000043.
  std::snprintf(line, sizeof line, "\"Kz_arc\"=dword:%08x", value);
  WriteGameKey(prefix_.path(), line);
#endif
}

// The key exists with no values: an empty section in the Wine prefix.
void GameRegistry::CreateKeyOnly() {
#if defined(_WIN32)
  RegCloseKey(CreateGameKey());
#else
  WriteGameKey(prefix_.path(), "");
#endif
}

NoGameRegistry::NoGameRegistry() {
#if defined(_WIN32)
  DeleteGameKey();
#else
  // The prefix folder exists but holds no system.reg.
  SetPrefix(prefix_.path().string());  // a prefix without any registry
#endif
}

// On Windows the key was deleted in the constructor, so nothing is left to undo.
NoGameRegistry::~NoGameRegistry() {
#if !defined(_WIN32)
  unsetenv("WINEPREFIX");
#endif
}

}  // namespace zorep::test
