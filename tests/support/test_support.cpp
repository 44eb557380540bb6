#include "support/test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#if defined(_WIN32)
#include <windows.h>
#else
#include <cstdlib>
#endif

namespace zorep::test {

TempFolder::TempFolder() {
  static std::atomic<int> counter{0};
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  path_ = std::filesystem::temp_directory_path() /
          ("zorep-test-" + std::to_string(stamp) + "-" + std::to_string(counter++));
  std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempFolder::Child(const std::string& name) const {
  return path_.string() + Sep() + name;
}

WorkingFolder::WorkingFolder(const std::filesystem::path& folder)
    : previous_(std::filesystem::current_path()) {
  std::filesystem::current_path(folder);
}

WorkingFolder::~WorkingFolder() {
  std::filesystem::current_path(previous_);
}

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
  return platform::HasAttributes(path.c_str());
}

std::string Cp932ToUtf8(const std::string& text) {
  std::string out(text.size() * 3 + 1, '\0');
  const std::size_t length =
      platform::Cp932ToUtf8(text.data(), text.size(), out.data(), out.size());
  out.resize(length);
  return out;
}

std::string Sep() {
  return std::string(1, platform::kPathSeparator);
}

bool ScriptedUser::ChooseInputFile(const platform::DialogRecord& record) {
  return Answer(record, false);
}

bool ScriptedUser::ChooseOutputFile(const platform::DialogRecord& record) {
  return Answer(record, true);
}

int ScriptedUser::ShowMessage(const char* text, const char* caption, unsigned style) {
  messages.push_back({text, caption, style});
  return reply_;
}

void ScriptedUser::ReportWritten(const char* path, std::uint32_t bytes) {
  written.push_back(std::string(path) + " " + std::to_string(bytes));
}

bool ScriptedUser::Answer(const platform::DialogRecord& record, bool forSaving) {
  SeenDialog seen{
      forSaving,          {},
      record.filterIndex, record.file,
      record.maxFile,     record.initialFolder != nullptr ? record.initialFolder : "<null>",
      record.title,       record.flags};
  for (const char* part = record.filter; *part != '\0'; part += std::strlen(part) + 1) {
    seen.filterParts.emplace_back(part);
  }
  dialogs.push_back(seen);
  if (next_ >= answers_.size() || answers_[next_].empty()) {
    ++next_;
    return false;
  }
  const std::string& answer = answers_[next_++];
  if (answer.size() + 1 > record.maxFile) {  // confirmed, but never cut: no name at all
    std::memset(record.file, 0, record.maxFile);
    return true;
  }
  std::memcpy(record.file, answer.c_str(), answer.size() + 1);
  return true;
}

}  // namespace zorep::test

namespace zorep::test {
namespace {

constexpr char kKey[] = "Software\\Kelvane\\Setup";

#if defined(_WIN32)

void DeleteGameKey() {
  RegDeleteKeyExA(HKEY_LOCAL_MACHINE, kKey, KEY_WOW64_32KEY, 0);
}

HKEY CreateGameKey() {
  HKEY key = nullptr;
  EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0,
                            KEY_ALL_ACCESS | KEY_WOW64_32KEY, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  return key;
}

#else

// The section of the key as the game's 32-bit installer leaves it in a
// 64-bit prefix, and one value line (or none).
void WriteSystemReg(const std::filesystem::path& prefix, const std::string& valueLine) {
  WriteBytes((prefix / "system.reg").string(),
             "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win64\n\n"
             "[Software\\\\Microsoft\\\\Windows] 1700000000\n#time=1d9a2b3c4d5e6f7\n"
             "\"Kz_arc\"=\"C:\\\\Wrong\\\\Key\"\n\n"
             "[Software\\\\Wow6432Node\\\\Kelvane\\\\Setup] 1700000000\n#time=1d9a2b3c4d5e6f7\n" +
                 valueLine + "\n");
}

void SetPrefix(const std::string& prefix) {
  setenv("WINEPREFIX", prefix.c_str(), 1);
}

#endif

}  // namespace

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
  unsetenv("WINEPREFIX");
#endif
}

GameRegistry::Folder GameRegistry::MakeFolder(const std::string& relative) {
  std::filesystem::create_directories(drive_.path() / relative);
  std::string windows = relative;
  for (char& c : windows) {
    if (c == '/')
      c = '\\';
  }
#if defined(_WIN32)
  const std::string local = drive_.path().string() + "\\" + windows;
  return {local, local};
#else
  return {"C:\\" + windows, prefix_.path().string() + "/dosdevices/c:/" + relative};
#endif
}

void GameRegistry::SetString(const std::string& value) {
#if defined(_WIN32)
  const HKEY key = CreateGameKey();
  RegSetValueExA(key, "Kz_arc", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>(value.size() + 1));
  RegCloseKey(key);
#else
  std::string escaped;
  for (const char c : value) {
    if (c == '\\' || c == '"')
      escaped += '\\';
    escaped += c;
  }
  WriteSystemReg(prefix_.path(), "\"Kz_arc\"=\"" + escaped + "\"");
#endif
}

void GameRegistry::SetNumber(std::uint32_t value) {
#if defined(_WIN32)
  const HKEY key = CreateGameKey();
  RegSetValueExA(key, "Kz_arc", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(key);
#else
  char line[64];
  std::snprintf(line, sizeof line, "\"Kz_arc\"=dword:%08x", value);
  WriteSystemReg(prefix_.path(), line);
#endif
}

void GameRegistry::CreateKeyOnly() {
#if defined(_WIN32)
  RegCloseKey(CreateGameKey());
#else
  WriteSystemReg(prefix_.path(), "");
#endif
}

NoGameRegistry::NoGameRegistry() {
#if defined(_WIN32)
  DeleteGameKey();
#else
  SetPrefix(prefix_.path().string());  // a prefix without any registry
#endif
}

NoGameRegistry::~NoGameRegistry() {
#if !defined(_WIN32)
  unsetenv("WINEPREFIX");
#endif
}

}  // namespace zorep::test
