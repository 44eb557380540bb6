#include "paths/game/install_folder.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/path.h"
#include "base/text.h"
#include "paths/game/system_reg.h"
#include "paths/game/wine_prefixes.h"
#include "platform/platform.h"

namespace zorep {
namespace {

// A system.reg is looked through in chunks of this size: large enough that
// a file of a few megabytes takes a few dozen reads, small enough to stay in
// the processor's cache between the read and the look (256 KiB took less
// time than 64 KiB, 1 MiB or 4 MiB: docs/performance.md).
constexpr std::size_t kRegistryChunkBytes = std::size_t{256} * 1024;

// What the search needs besides its own state: the chunk, and what it read
// of the prefix that holds the key.
struct Lookup {
  RegistryAnswer answer = RegistryAnswer::kNoKey;
  char value[kPathCapacity] = {};
  char chunk[kRegistryChunkBytes] = {};
};

std::size_t ReadSome(void* context, char* buffer, std::size_t capacity) {
  constexpr std::size_t kMostAtOnce = std::size_t{1} << 20;
  return platform::ReadBytes(
      *static_cast<platform::File*>(context), buffer,
      static_cast<std::uint32_t>(capacity < kMostAtOnce ? capacity : kMostAtOnce));
}

// The files of the search are only read: each must be a regular file, and
// another program may hold it (Wine itself, a running game's prefix).
bool ReadStart(void*, const char* path, char* buffer, std::size_t capacity) {
  platform::File file = platform::OpenSharedForReading(path);
  if (!platform::IsOpen(file)) {
    return false;
  }
  if (capacity > 0) {
    std::size_t length = 0;
    for (std::size_t got; length + 1 < capacity &&
                          (got = ReadSome(&file, buffer + length, capacity - 1 - length)) > 0;) {
      length += got;
    }
    buffer[length] = '\0';
  }
  platform::CloseFile(file);
  return capacity > 0;
}

void ListFolder(void*, const char* path, bool (*take)(void* state, const char* name), void* state) {
  platform::ListFolder(path, take, state);
}

bool SameFolder(void*, const char* a, const char* b) {
  return platform::SameFolder(a, b);
}

// A system.reg being read, and how much more of it may be: no more than
// kMostRegistryBytes in all, the quick look's and the reader's together.
struct RegistryFile {
  platform::File file;
  std::size_t left;
};

std::size_t ReadRegistry(void* context, char* buffer, std::size_t capacity) {
  auto& registry = *static_cast<RegistryFile*>(context);
  const std::size_t got =
      ReadSome(&registry.file, buffer, capacity < registry.left ? capacity : registry.left);
  registry.left -= got;
  return got;
}

// Looks through the prefix's system.reg for the key's header, and reads the
// value, from that header on, only in a file that has it.
bool HasKey(void* context, const char* prefix) {
  Lookup& lookup = *static_cast<Lookup*>(context);
  char path[kPathCapacity];
  if (!TextBuilder(path, sizeof path).Append(prefix).Append("/system.reg").Fits()) {
    return false;
  }
  RegistryFile registry{platform::OpenSharedForReading(path), kMostRegistryBytes};
  if (!platform::IsOpen(registry.file)) {
    return false;
  }
  const ByteSource source{&registry, ReadRegistry};
  lookup.answer = RegistryAnswer::kNoKey;
  std::size_t start = 0;
  if (MayHoldRegistryKey(source, kInstallKey, lookup.chunk, sizeof lookup.chunk, start)) {
    platform::SeekFromStart(registry.file, static_cast<std::uint32_t>(start));
    registry.left = kMostRegistryBytes - start;
    lookup.answer =
        FindRegistryString(source, kInstallKey, kInstallValue, lookup.value, sizeof lookup.value);
  }
  platform::CloseFile(registry.file);
  return lookup.answer != RegistryAnswer::kNoKey;
}

// A name of a folder, and the entry of the folder that Wine would take for it.
struct SameName {
  const char* name;
  std::size_t length;
  char entry[kFolderNameCapacity];
  bool found;
};

bool TakeSameName(void* state, const char* entry) {
  auto& same = *static_cast<SameName*>(state);
  if (!EqualIgnoringAsciiCase(entry, std::strlen(entry), same.name, same.length)) {
    return true;
  }
  std::memcpy(same.entry, entry, same.length + 1);
  same.found = true;
  return false;
}

// Wine finds each part of a Windows path in its folder whatever the case of
// its ASCII letters: the part itself when it exists, else the first entry of
// the folder that equals it ignoring case.  So does this, for the parts of
// `path` after its first `from` bytes, in place (the case changes no
// length); at the first part that is not there either, the rest stays as it
// is.
void MatchLetterCase(char* path, std::size_t from) {
  if (platform::PathExists(path)) {
    return;
  }
  for (std::size_t separator = from; path[separator] == '/';) {
    const std::size_t start = separator + 1;
    const std::size_t end = start + std::strcspn(path + start, "/");
    const char after = path[end];
    path[end] = '\0';
    const bool exists = platform::PathExists(path);
    path[end] = after;
    if (!exists) {
      SameName same{path + start, end - start, {}, false};
      path[separator] = '\0';
      if (same.length < kFolderNameCapacity) {
        platform::ListFolder(path, TakeSameName, &same);
      }
      path[separator] = '/';
      if (!same.found) {
        return;
      }
      std::memcpy(path + start, same.entry, same.length);
    }
    separator = end;
  }
}

}  // namespace

bool WindowsPathInPrefix(const char* prefix, const char* windowsPath, char* buffer,
                         std::size_t capacity) {
  if (capacity == 0) {
    return false;
  }
  buffer[0] = '\0';
  const char drive = LowerAscii(windowsPath[0]);
  if (drive < 'a' || drive > 'z' || windowsPath[1] != ':' ||
      (windowsPath[2] != '\0' && windowsPath[2] != '\\' && windowsPath[2] != '/')) {
    return false;
  }
  const char driveLink[2] = {drive, ':'};
  TextBuilder path(buffer, capacity);
  path.Append(prefix).Append("/dosdevices/").Append(driveLink, 2);
  const std::size_t drivePath = path.Length();
  for (const char* c = windowsPath + 2; path.Fits() && *c != '\0'; ++c) {
    path.Append(*c == '\\' ? '/' : *c);
  }
  if (path.Fits()) {
    DropTrailingSeparators(buffer + drivePath);
  }
  return path.Fits();
}

bool LocalPathInPrefix(const char* prefix, const char* windowsPath, char* buffer,
                       std::size_t capacity) {
  if (!WindowsPathInPrefix(prefix, windowsPath, buffer, capacity)) {
    return false;
  }
  MatchLetterCase(buffer, std::strlen(prefix) + sizeof "/dosdevices/c:" - 1);
  return true;
}

bool FindInstallFolder(char* folder, std::size_t capacity) {
  if (capacity == 0) {
    return false;
  }
  folder[0] = '\0';
  if (platform::kHasSystemRegistry) {
    if (!platform::ReadMachineString(kInstallKey, kInstallValue, folder, capacity)) {
      return false;
    }
    DropTrailingSeparators(folder);
    return true;
  }
  // Kept for the whole run, as a stack would hardly hold it; nothing else
  // uses it, and FindInstallFolder is called once per run.
  static struct {
    Lookup lookup;
    PrefixSearchState search;
  } work;
  work.lookup.answer = RegistryAnswer::kNoKey;
  char prefix[kPathCapacity];
  const PrefixSearchCalls calls = {&work.lookup, ReadStart, ListFolder, SameFolder, HasKey};
  return FindPrefixWithKey({std::getenv("WINEPREFIX"), std::getenv("HOME")}, calls, work.search,
                           prefix, sizeof prefix) &&
         work.lookup.answer == RegistryAnswer::kString &&
         LocalPathInPrefix(prefix, work.lookup.value, folder, capacity);
}

}  // namespace zorep
