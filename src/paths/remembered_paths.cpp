#include "paths/remembered_paths.h"

#include <cstddef>
#include <cstring>

#include "paths/path_text.h"
#include "platform/platform.h"

namespace zorep {
namespace {

enum class LineEnd { kCarriageReturn, kFileEnd, kTooLong };

// No settings file is read past this many bytes, however long it is: room
// for two lines of the longest names, and for a few far longer lines that
// are skipped.
constexpr std::size_t kMostBytesRead = 16 * kPathCapacity;

// Reads one line into the empty `name`, one byte per read, up to its first
// CR, which becomes the terminator.  A line must leave room for that
// terminator; the rest of a longer line is read and dropped up to its CR.
// `budget` counts down the bytes that may still be read.
LineEnd ReadLine(platform::File file, char* name, std::size_t& budget) {
  std::size_t position = 0;
  char byte;
  for (;;) {
    if (budget == 0 || platform::ReadBytes(file, &byte, 1) != 1) {
      return LineEnd::kFileEnd;
    }
    --budget;
    if (byte == '\r') {
      name[position] = '\0';
      return LineEnd::kCarriageReturn;
    }
    if (position == kPathCapacity - 1) {
      break;
    }
    name[position++] = byte;
  }
  do {
    if (budget == 0 || platform::ReadBytes(file, &byte, 1) != 1) {
      return LineEnd::kFileEnd;
    }
    --budget;
  } while (byte != '\r');
  return LineEnd::kTooLong;
}

// A name that a line can hold: one without CR or LF.
bool FitsOnALine(const char* name) {
  return std::strpbrk(name, "\r\n") == nullptr;
}

// The position of the last separator of `name`, or -1.  The second byte of
// a double-byte character is never taken for one, even where it has the
// separator's value (as 0x5C does in code page 932).
std::ptrdiff_t LastSeparator(const char* name) {
  std::ptrdiff_t last = -1;
  for (std::ptrdiff_t i = 0; name[i] != '\0'; ++i) {
    if (platform::IsLeadByte(static_cast<unsigned char>(name[i])) && name[i + 1] != '\0') {
      ++i;
    } else if (name[i] == platform::kPathSeparator) {
      last = i;
    }
  }
  return last;
}

// Whether the folder that holds `name` exists: the text before its last
// separator (D:\saves\Save03.dat gives D:\saves, D:\Save03.dat gives D:), or
// the root folder for a name whose only separator leads it.
bool FolderOfNameExists(const char* name) {
  const std::ptrdiff_t separator = LastSeparator(name);
  if (separator < 0) {
    return false;
  }
  char folder[kPathCapacity];
  const std::size_t length = separator == 0 ? 1 : static_cast<std::size_t>(separator);
  std::memcpy(folder, name, length);
  folder[length] = '\0';
  return PathExists(folder);
}

}  // namespace

bool PathExists(const char* path) {
  return platform::HasAttributes(path);
}

void LoadRememberedPaths(const char* settingsPath, char* inputName, char* outputName) {
  const platform::File file = platform::OpenForReading(settingsPath);
  if (!platform::IsOpen(file)) {
    return;
  }
  std::size_t budget = kMostBytesRead;
  const LineEnd first = ReadLine(file, inputName, budget);
  LineEnd second = LineEnd::kFileEnd;
  if (first != LineEnd::kFileEnd && budget > 0) {
    char lineFeed;
    platform::ReadBytes(file, &lineFeed, 1);  // taken as line 1's LF without a look
    --budget;
    second = ReadLine(file, outputName, budget);
  }
  if (first != LineEnd::kCarriageReturn || !FolderOfNameExists(inputName)) {
    ClearPath(inputName);
  }
  if (second != LineEnd::kCarriageReturn || !FolderOfNameExists(outputName)) {
    ClearPath(outputName);
  }
  platform::CloseFile(file);
}

void StoreRememberedPaths(const char* settingsPath, const char* inputName, const char* outputName) {
  // A name with a line break in it would come back as other names.
  if (!FitsOnALine(inputName) || !FitsOnALine(outputName)) {
    return;
  }
  // Room for both names at their full lengths, so the file is never cut.
  char content[2 * kPathCapacity + 4];
  std::size_t length = 0;
  const char* const names[] = {inputName, outputName};
  for (const char* name : names) {
    const std::size_t nameLength = std::strlen(name);
    std::memcpy(content + length, name, nameLength);
    length += nameLength;
    content[length++] = '\r';
    content[length++] = '\n';
  }
  // A new file takes the old one's place only when whole; a link planted
  // under the settings file's name is replaced, never written through.
  platform::Replacement replacement;
  if (!platform::BeginReplacement(settingsPath, platform::LinkUse::kReplaceLink, replacement)) {
    return;
  }
  if (platform::WriteBytes(replacement.file, content, static_cast<std::uint32_t>(length)) !=
      length) {
    platform::AbandonReplacement(replacement);
    return;
  }
  platform::CommitReplacement(replacement);
}

}  // namespace zorep
