#include "support/test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>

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

std::string TempFolder::Child(const std::string& name) const { return path_.string() + Sep() + name; }

WorkingFolder::WorkingFolder(const std::filesystem::path& folder)
    : previous_(std::filesystem::current_path()) {
  std::filesystem::current_path(folder);
}

WorkingFolder::~WorkingFolder() { std::filesystem::current_path(previous_); }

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

bool Exists(const std::string& path) { return platform::HasAttributes(path.c_str()); }

std::string Cp932ToUtf8(const std::string& text) {
  std::string out(text.size() * 3 + 1, '\0');
  const std::size_t length = platform::Cp932ToUtf8(text.data(), text.size(), out.data(), out.size());
  out.resize(length);
  return out;
}

std::string Sep() { return std::string(1, platform::kPathSeparator); }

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

bool ScriptedUser::Answer(const platform::DialogRecord& record, bool forSaving) {
  SeenDialog seen{forSaving, {}, record.filterIndex, record.file, record.maxFile,
                  record.initialFolder != nullptr ? record.initialFolder : "<null>",
                  record.title, record.flags};
  for (const char* part = record.filter; *part != '\0'; part += std::strlen(part) + 1) {
    seen.filterParts.emplace_back(part);
  }
  dialogs.push_back(seen);
  if (next_ >= answers_.size() || answers_[next_].empty()) {
    ++next_;
    return false;
  }
  const std::string& answer = answers_[next_++];
  if (answer.size() + 1 > record.maxFile) {
    return false;
  }
  std::memcpy(record.file, answer.c_str(), answer.size() + 1);
  return true;
}

}  // namespace zorep::test
