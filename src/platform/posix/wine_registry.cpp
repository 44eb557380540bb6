#include "platform/posix/wine_registry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace zorep::platform {
namespace {

// A line of system.reg longer than this is skipped whole.  A string value on
// such a line is longer than any path buffer even if every character took the
// longest escape (\xhhhh), so nothing zorep could use is lost.
constexpr std::size_t kLineCapacity = std::size_t{64} * 1024;

constexpr char kRegistryFile[] = "/system.reg";
constexpr char kDriveLinks[] = "/dosdevices/";

char LowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

bool EqualIgnoringCase(const char* a, std::size_t aLength, const char* b, std::size_t bLength) {
  if (aLength != bLength) {
    return false;
  }
  for (std::size_t i = 0; i < aLength; ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) {
      return false;
    }
  }
  return true;
}

// Appends `length` bytes to a terminated text in a buffer of `capacity`.
bool Append(char* buffer, std::size_t capacity, std::size_t& used, const char* text,
            std::size_t length) {
  if (used + length + 1 > capacity) {
    return false;
  }
  std::memcpy(buffer + used, text, length);
  used += length;
  buffer[used] = '\0';
  return true;
}

bool Append(char* buffer, std::size_t capacity, std::size_t& used, const char* text) {
  return Append(buffer, capacity, used, text, std::strlen(text));
}

// Reads a file line by line through a fixed buffer, remembering the offset
// at which the next line starts.
class LineReader {
 public:
  explicit LineReader(int descriptor, off_t offset) : descriptor_(descriptor), offset_(offset) {}

  // The next line without its LF (and without a CR before it).  Lines that
  // do not fit in `capacity` - 1 bytes come back with `tooLong` set and their
  // bytes dropped.  False at the end of the file.
  bool Next(char* line, std::size_t capacity, std::size_t& length, bool& tooLong) {
    length = 0;
    tooLong = false;
    bool any = false;
    for (;;) {
      if (position_ == end_ && !Fill()) {
        break;
      }
      any = true;
      const char c = chunk_[position_++];
      ++offset_;
      if (c == '\n') {
        break;
      }
      if (length + 1 < capacity) {
        line[length++] = c;
      } else {
        tooLong = true;
      }
    }
    if (length > 0 && line[length - 1] == '\r') {
      --length;
    }
    line[length] = '\0';
    return any;
  }

  off_t offset() const { return offset_; }

 private:
  bool Fill() {
    ssize_t got;
    do {
      got = read(descriptor_, chunk_, sizeof chunk_);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) {
      return false;
    }
    position_ = 0;
    end_ = static_cast<std::size_t>(got);
    return true;
  }

  int descriptor_;
  off_t offset_;
  char chunk_[4096] = {};
  std::size_t position_ = 0;
  std::size_t end_ = 0;
};

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

unsigned HexValue(char c) {
  if (c >= '0' && c <= '9') {
    return static_cast<unsigned>(c - '0');
  }
  return static_cast<unsigned>(LowerAscii(c) - 'a' + 10);
}

// Decodes one quoted string of system.reg starting after its opening quote,
// in Wine's escapes, into UTF-16 code units.  `cursor` ends after the closing
// quote.  False when the line ends before the closing quote or `units` is
// full.
bool DecodeQuoted(const char*& cursor, char16_t* units, std::size_t capacity, std::size_t& count) {
  count = 0;
  for (;;) {
    char c = *cursor++;
    if (c == '\0') {
      return false;
    }
    if (c == '"') {
      return true;
    }
    unsigned unit = static_cast<unsigned char>(c);
    if (c == '\\') {
      c = *cursor++;
      switch (c) {
        case '\0':
          return false;
        case 'a':
          unit = '\a';
          break;
        case 'b':
          unit = '\b';
          break;
        case 'e':
          unit = 0x1B;
          break;
        case 'f':
          unit = '\f';
          break;
        case 'n':
          unit = '\n';
          break;
        case 'r':
          unit = '\r';
          break;
        case 't':
          unit = '\t';
          break;
        case 'v':
          unit = '\v';
          break;
        case 'x':
          unit = 0;
          for (int i = 0; i < 4 && IsHexDigit(*cursor); ++i) {
            unit = unit * 16 + HexValue(*cursor++);
          }
          break;
        default:
          if (c >= '0' && c <= '7') {
            unit = static_cast<unsigned>(c - '0');
            for (int i = 0; i < 2 && *cursor >= '0' && *cursor <= '7'; ++i) {
              unit = unit * 8 + static_cast<unsigned>(*cursor++ - '0');
            }
          } else {
            unit = static_cast<unsigned char>(c);  // \\ and \" and any other
          }
      }
    }
    if (count == capacity) {
      return false;
    }
    units[count++] = static_cast<char16_t>(unit);
  }
}

// UTF-16 to UTF-8, stopping at a NUL unit as the string functions would.
bool Utf16ToUtf8(const char16_t* units, std::size_t count, char* out, std::size_t capacity,
                 std::size_t& used) {
  used = 0;
  out[0] = '\0';
  for (std::size_t i = 0; i < count && units[i] != 0; ++i) {
    std::uint32_t code = units[i];
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      code = 0x10000 + ((code - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    } else if (code >= 0xD800 && code <= 0xDFFF) {
      code = '?';  // a lone surrogate names no character
    }
    char bytes[4];
    std::size_t length;
    if (code < 0x80) {
      bytes[0] = static_cast<char>(code);
      length = 1;
    } else if (code < 0x800) {
      bytes[0] = static_cast<char>(0xC0 | (code >> 6));
      bytes[1] = static_cast<char>(0x80 | (code & 0x3F));
      length = 2;
    } else if (code < 0x10000) {
      bytes[0] = static_cast<char>(0xE0 | (code >> 12));
      bytes[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      bytes[2] = static_cast<char>(0x80 | (code & 0x3F));
      length = 3;
    } else {
      bytes[0] = static_cast<char>(0xF0 | (code >> 18));
      bytes[1] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      bytes[2] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      bytes[3] = static_cast<char>(0x80 | (code & 0x3F));
      length = 4;
    }
    if (!Append(out, capacity, used, bytes, length)) {
      return false;
    }
  }
  return true;
}

// C:\Games\X becomes <prefix>/dosdevices/c:/Games/X.  Only paths that start
// with a drive letter can be turned into a path here.
bool WindowsPathToLocal(const char* prefix, const char* windows, char* buffer,
                        std::size_t capacity) {
  const char drive = LowerAscii(windows[0]);
  if (drive < 'a' || drive > 'z' || windows[1] != ':' ||
      (windows[2] != '\0' && windows[2] != '\\' && windows[2] != '/')) {
    return false;
  }
  std::size_t used = 0;
  buffer[0] = '\0';
  const char driveLink[2] = {drive, ':'};
  if (!Append(buffer, capacity, used, prefix) || !Append(buffer, capacity, used, kDriveLinks) ||
      !Append(buffer, capacity, used, driveLink, 2)) {
    return false;
  }
  for (const char* c = windows + 2; *c != '\0'; ++c) {
    const char local = *c == '\\' ? '/' : *c;
    if (!Append(buffer, capacity, used, &local, 1)) {
      return false;
    }
  }
  return true;
}

// Whether a section header line "[Key\\Name] stamp" names `escapedKey`.
bool IsHeaderOf(const char* line, std::size_t length, const char* escapedKey) {
  if (length == 0 || line[0] != '[') {
    return false;
  }
  std::size_t close = length - 1;
  while (close > 0 && line[close] != ']') {
    --close;
  }
  return close > 0 && EqualIgnoringCase(line + 1, close - 1, escapedKey, std::strlen(escapedKey));
}

// Finds the section of `subkey` and leaves `descriptor` at the line after
// its header.
bool SeekToKey(int descriptor, const char* subkey, char* line) {
  char escaped[1024] = {};
  std::size_t used = 0;
  for (const char* c = subkey; *c != '\0'; ++c) {
    if (!Append(escaped, sizeof escaped, used, c, 1) ||
        (*c == '\\' && !Append(escaped, sizeof escaped, used, c, 1))) {
      return false;
    }
  }
  if (lseek(descriptor, 0, SEEK_SET) != 0) {
    return false;
  }
  LineReader reader(descriptor, 0);
  std::size_t length;
  bool tooLong;
  while (reader.Next(line, kLineCapacity, length, tooLong)) {
    if (!tooLong && IsHeaderOf(line, length, escaped)) {
      return lseek(descriptor, reader.offset(), SEEK_SET) == reader.offset();
    }
  }
  return false;
}

// "Software\X" as a 32-bit program sees it on a 64-bit system.
bool ThirtyTwoBitView(const char* subkey, char* buffer, std::size_t capacity) {
  constexpr char kSoftware[] = "Software\\";
  constexpr std::size_t kSoftwareLength = sizeof kSoftware - 1;
  if (std::strlen(subkey) < kSoftwareLength ||
      !EqualIgnoringCase(subkey, kSoftwareLength, kSoftware, kSoftwareLength)) {
    return false;
  }
  std::size_t used = 0;
  buffer[0] = '\0';
  return Append(buffer, capacity, used, subkey, kSoftwareLength) &&
         Append(buffer, capacity, used, "Wow6432Node\\") &&
         Append(buffer, capacity, used, subkey + kSoftwareLength);
}

}  // namespace

bool FindWinePrefix(char* buffer, std::size_t capacity) {
  std::size_t used = 0;
  buffer[0] = '\0';
  const char* prefix = std::getenv("WINEPREFIX");
  if (prefix != nullptr && prefix[0] != '\0') {
    return Append(buffer, capacity, used, prefix);
  }
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0') {
    return false;
  }
  return Append(buffer, capacity, used, home) && Append(buffer, capacity, used, "/.wine");
}

bool OpenWineMachineKey(const char* prefix, const char* subkey, RegistryKey& key) {
  char path[kPathCapacity];
  std::size_t used = 0;
  path[0] = '\0';
  if (!Append(path, sizeof path, used, prefix) || !Append(path, sizeof path, used, kRegistryFile)) {
    return false;
  }
  // A FIFO or a device under the name is no registry: never wait on one.
  const int descriptor = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) {
    return false;
  }
  struct stat status;
  if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(descriptor);
    return false;
  }
  static char line[kLineCapacity];
  char redirected[1024];
  if ((ThirtyTwoBitView(subkey, redirected, sizeof redirected) &&
       SeekToKey(descriptor, redirected, line)) ||
      SeekToKey(descriptor, subkey, line)) {
    key.handle = descriptor;
    return true;
  }
  close(descriptor);
  return false;
}

bool QueryWinePathValue(const char* prefix, RegistryKey key, const char* name, char* buffer,
                        std::size_t capacity) {
  if (capacity == 0) {
    return false;
  }
  buffer[0] = '\0';
  static char line[kLineCapacity];
  static char16_t units[kLineCapacity];
  char windowsPath[kPathCapacity];
  const int descriptor = static_cast<int>(key.handle);
  LineReader reader(descriptor, lseek(descriptor, 0, SEEK_CUR));
  std::size_t length;
  bool tooLong;
  while (reader.Next(line, kLineCapacity, length, tooLong)) {
    if (length > 0 && line[0] == '[') {
      return false;  // the next key's section: no such value
    }
    if (tooLong || length == 0 || line[0] != '"') {
      continue;
    }
    const char* cursor = line + 1;
    std::size_t count;
    char valueName[256];
    std::size_t nameLength;
    if (!DecodeQuoted(cursor, units, sizeof valueName / 4, count) ||
        !Utf16ToUtf8(units, count, valueName, sizeof valueName, nameLength) ||
        !EqualIgnoringCase(valueName, nameLength, name, std::strlen(name)) || *cursor != '=') {
      continue;
    }
    ++cursor;
    constexpr char kExpandString[] = "str(2):";
    if (std::strncmp(cursor, kExpandString, sizeof kExpandString - 1) == 0) {
      cursor += sizeof kExpandString - 1;
    }
    if (*cursor != '"') {
      return false;  // not a string value
    }
    ++cursor;
    std::size_t textLength;
    if (!DecodeQuoted(cursor, units, kLineCapacity, count) ||
        !Utf16ToUtf8(units, count, windowsPath, sizeof windowsPath, textLength) ||
        !WindowsPathToLocal(prefix, windowsPath, buffer, capacity)) {
      buffer[0] = '\0';
      return false;
    }
    return true;
  }
  return false;
}

void CloseWineKey(RegistryKey key) {
  close(static_cast<int>(key.handle));
}

}  // namespace zorep::platform
