#include "paths/settings/remembered_paths.h"

#include <cstddef>
#include <cstring>

#include "base/path.h"
#include "base/text.h"
#include "platform/platform.h"

namespace zorep {
namespace {

enum class LineEnd { kCarriageReturn, kFileEnd, kTooLong };

// No settings file is read past this many bytes, however long it is: room
// for two lines of the longest names, and for a few far longer lines that
// are skipped.
constexpr std::size_t kMostBytesRead = 16 * kPathCapacity;

constexpr std::size_t kMarkLength = sizeof kUtf8Mark - 1;

// The settings file's bytes, one per read, at most kMostBytesRead of them;
// the first few may have been read ahead to look for the byte-order mark.
class SettingsReader {
 public:
  explicit SettingsReader(platform::File file) : file_(file) {}

  bool Next(char& byte) {
    if (readAhead_ > 0) {
      byte = ahead_[kMarkLength - readAhead_--];
      return true;
    }
    if (budget_ == 0 || platform::ReadBytes(file_, &byte, 1) != 1) {
      return false;
    }
    --budget_;
    return true;
  }

  // Takes the byte-order mark when the file begins with it; otherwise the
  // bytes read to find out are read again as the first line's.
  bool TakeUtf8Mark() {
    std::size_t count = 0;
    while (count < kMarkLength && Next(ahead_[count])) {
      ++count;
    }
    if (count == kMarkLength && std::memcmp(ahead_, kUtf8Mark, kMarkLength) == 0) {
      return true;
    }
    std::memmove(ahead_ + kMarkLength - count, ahead_, count);
    readAhead_ = count;
    return false;
  }

 private:
  platform::File file_;
  std::size_t budget_ = kMostBytesRead;
  char ahead_[kMarkLength] = {};
  std::size_t readAhead_ = 0;
};

// Reads one line into the empty `line`, up to its first CR, which becomes
// the terminator.  A line must leave room for that terminator; the rest of
// a longer line is read and dropped up to its CR.
LineEnd ReadLine(SettingsReader& reader, char* line) {
  std::size_t position = 0;
  char byte;
  for (;;) {
    if (!reader.Next(byte)) {
      return LineEnd::kFileEnd;
    }
    if (byte == '\r') {
      line[position] = '\0';
      return LineEnd::kCarriageReturn;
    }
    if (position == kPathCapacity - 1) {
      break;
    }
    line[position++] = byte;
  }
  do {
    if (!reader.Next(byte)) {
      return LineEnd::kFileEnd;
    }
  } while (byte != '\r');
  return LineEnd::kTooLong;
}

// Reads one line as a name into the empty `name`: UTF-8 as it stands, or
// converted from the narrow code page; a line that does not convert exactly
// leaves the name empty.  A name ends at a NUL byte of its line, and nothing
// of the line after that is kept.
LineEnd ReadName(SettingsReader& reader, bool utf8, const NameCoding& coding, char* name) {
  char line[kPathCapacity];
  const LineEnd end = ReadLine(reader, line);
  if (end != LineEnd::kCarriageReturn) {
    return end;
  }
  if (utf8) {
    std::memcpy(name, line, std::strlen(line) + 1);
  } else if (!coding.fromNarrow(line, name, kPathCapacity)) {
    ClearPath(name);
  }
  return end;
}

// A name that a line can hold: one without CR or LF.
bool FitsOnALine(const char* name) {
  return std::strpbrk(name, "\r\n") == nullptr;
}

// Whether the folder that holds `name` exists: the text before its last
// separator (D:\saves\Save03.dat gives D:\saves, D:\Save03.dat gives D:\),
// or the root folder for a name whose only separator leads it.  Names are
// UTF-8 or the file system's bytes, in which the separator's byte is never
// part of another character.
bool FolderOfNameExists(const char* name) {
  char folder[kPathCapacity];
  return FolderOf(name, folder, sizeof folder) && platform::PathExists(folder);
}

// Appends `text` and CR LF to `content` at `length`.
void AppendLine(char* content, std::size_t& length, const char* text) {
  const std::size_t textLength = std::strlen(text);
  std::memcpy(content + length, text, textLength);
  length += textLength;
  content[length++] = '\r';
  content[length++] = '\n';
}

}  // namespace

void LoadRememberedPaths(const char* settingsPath, char* inputName, char* outputName,
                         const NameCoding& coding) {
  const platform::File file = platform::OpenForReading(settingsPath);
  if (!platform::IsOpen(file)) {
    return;
  }
  SettingsReader reader(file);
  const bool utf8 = reader.TakeUtf8Mark();
  const LineEnd first = ReadName(reader, utf8, coding, inputName);
  LineEnd second = LineEnd::kFileEnd;
  char lineFeed;
  if (first != LineEnd::kFileEnd && reader.Next(lineFeed)) {  // line 1's LF, taken without a look
    second = ReadName(reader, utf8, coding, outputName);
  }
  if (first != LineEnd::kCarriageReturn || !FolderOfNameExists(inputName)) {
    ClearPath(inputName);
  }
  if (second != LineEnd::kCarriageReturn || !FolderOfNameExists(outputName)) {
    ClearPath(outputName);
  }
  platform::CloseFile(file);
}

bool StoreRememberedPaths(const char* settingsPath, const char* inputName, const char* outputName,
                          const NameCoding& coding) {
  // A name with a line break in it would come back as other names.
  if (!FitsOnALine(inputName) || !FitsOnALine(outputName)) {
    return false;
  }
  // Room for the mark and both names at their full lengths, so the file is
  // never cut.
  char content[kMarkLength + 2 * kPathCapacity + 4];
  std::size_t length = 0;
  char narrowInput[kPathCapacity];
  char narrowOutput[kPathCapacity];
  if (coding.toNarrow(inputName, narrowInput, kPathCapacity) &&
      coding.toNarrow(outputName, narrowOutput, kPathCapacity)) {
    AppendLine(content, length, narrowInput);  // as every earlier file was
    AppendLine(content, length, narrowOutput);
  } else {
    std::memcpy(content, kUtf8Mark, kMarkLength);
    length = kMarkLength;
    AppendLine(content, length, inputName);
    AppendLine(content, length, outputName);
  }
  // A new file takes the old one's place only when whole; a link planted
  // under the settings file's name is replaced, never written through.
  static platform::Replacement replacement;
  if (!platform::BeginReplacement(settingsPath, platform::LinkUse::kReplaceLink, replacement)) {
    return false;
  }
  if (platform::WriteBytes(replacement.file, content, static_cast<std::uint32_t>(length)) !=
      length) {
    platform::AbandonReplacement(replacement);
    return false;
  }
  return platform::CommitReplacement(replacement) == platform::ReplacementEnd::kDone;
}

}  // namespace zorep
