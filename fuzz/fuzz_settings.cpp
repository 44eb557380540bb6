// Any bytes as the content of the settings file.  Afterwards each name must
// be empty (every byte zero) or a terminated text without CR that fits its
// 4,096-byte buffer; and each must be exactly what the file's rules give,
// worked out here on their own: a leading UTF-8 byte-order mark is skipped
// (names are the file system's bytes here, in either form), line 1 runs to
// the first CR, one byte after that CR is taken as its LF, line 2 runs to
// the next CR; a line is kept
// when it ended in a CR, has at most 4,095 bytes, and the folder before its
// last '/' exists (the root folder for a name whose only '/' leads it).
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "paths/settings/remembered_paths.h"
#include "platform/platform.h"

namespace {

constexpr std::size_t kCapacity = zorep::kPathCapacity;
static_assert(kCapacity == 4096);

struct Line {
  bool ended = false;  // by a CR
  std::size_t begin = 0;
  std::size_t length = 0;
};

Line FindLine(const std::uint8_t* data, std::size_t size, std::size_t begin) {
  Line line;
  line.begin = begin;
  for (std::size_t i = begin; i < size; ++i) {
    if (data[i] == '\r') {
      line.ended = true;
      line.length = i - begin;
      break;
    }
  }
  return line;
}

bool FolderExists(const char* name) {
  const char* last = std::strrchr(name, '/');
  if (last == nullptr) {
    return false;
  }
  const std::string folder = last == name ? std::string("/") : std::string(name, last);
  struct stat status;
  return stat(folder.c_str(), &status) == 0;
}

// What the buffer of a name must hold after the load.
void Expect(const std::uint8_t* data, const Line& line, char* expected) {
  std::memset(expected, 0, kCapacity);
  if (!line.ended || line.length > kCapacity - 1) {
    return;
  }
  // The name ends at a NUL; nothing of the line after it is kept.
  const void* nul = std::memchr(data + line.begin, '\0', line.length);
  const std::size_t length =
      nul == nullptr
          ? line.length
          : static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - (data + line.begin));
  std::memcpy(expected, data + line.begin, length);
  if (!FolderExists(expected)) {
    std::memset(expected, 0, kCapacity);
  }
}

void CheckName(const char* name, const char* expected) {
  const void* terminator = std::memchr(name, '\0', kCapacity);
  ZOREP_FUZZ_CHECK(terminator != nullptr);
  const std::size_t length = static_cast<const char*>(terminator) - name;
  ZOREP_FUZZ_CHECK(length < kCapacity);
  ZOREP_FUZZ_CHECK(std::memchr(name, '\r', length) == nullptr);
  if (length == 0) {
    for (std::size_t i = 0; i < kCapacity; ++i) {
      ZOREP_FUZZ_CHECK(name[i] == '\0');
    }
  }
  ZOREP_FUZZ_CHECK(std::memcmp(name, expected, kCapacity) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static zorep::fuzz::DescriptorWatch watch;
  static const std::string settingsPath = zorep::fuzz::TempFolder::Get().Child("zorep.ini");
  static char input[kCapacity];
  static char output[kCapacity];
  static char expectedInput[kCapacity];
  static char expectedOutput[kCapacity];

  zorep::fuzz::WriteWholeFile(settingsPath, data, size);
  std::memset(input, 0, sizeof input);
  std::memset(output, 0, sizeof output);
  zorep::LoadRememberedPaths(settingsPath.c_str(), input, output);

  const bool marked = size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0;
  const Line first = FindLine(data, size, marked ? 3 : 0);
  Line second;
  if (first.ended) {
    const std::size_t next = first.begin + first.length + 2;  // past the CR and one more byte
    second = FindLine(data, size, next < size ? next : size);
  }
  Expect(data, first, expectedInput);
  Expect(data, second, expectedOutput);
  CheckName(input, expectedInput);
  CheckName(output, expectedOutput);
  watch.Check();
  return 0;
}
