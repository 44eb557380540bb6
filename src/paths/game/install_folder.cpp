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
// of the prefix that holds the key.  No member has an initializer of its
// own, so a Lookup kept for the whole run starts as zeros that cost nothing
// (an initializer would clear its quarter megabyte at every start).
struct Lookup {
  RegistryAnswer answer;
  char value[kPathCapacity];
  char chunk[kRegistryChunkBytes];
};

std::size_t ReadSome(void* context, char* buffer, std::size_t capacity) {
  constexpr std::size_t kMostAtOnce = std::size_t{1} << 20;
  return platform::ReadBytes(
      *static_cast<platform::File*>(context), buffer,
      static_cast<std::uint32_t>(capacity < kMostAtOnce ? capacity : kMostAtOnce));
}

// Whom the search tells what it does; nobody unless asked.
const PrefixSearchWatcher* watcher = nullptr;

// How many bytes a read may ask for: `wanted`, unless fewer are left.
std::size_t Allowed(std::size_t wanted, std::uint64_t bytesLeft) {
  return bytesLeft < wanted ? static_cast<std::size_t>(bytesLeft) : wanted;
}

// The files of the search are only read: each must be a regular file, and
// another program may hold it (Wine itself, a running game's prefix).
FileRead ReadStart(void*, const char* path, char* buffer, std::size_t capacity,
                   std::uint64_t& bytesLeft) {
  if (capacity == 0) {
    return FileRead::kNotRead;
  }
  buffer[0] = '\0';
  platform::File file = platform::OpenSharedForReading(path);
  if (!platform::IsOpen(file)) {
    return FileRead::kNotRead;
  }
  // The start is capacity - 1 bytes, or what the budget leaves: then the
  // start is not whole, unless the file ends there.
  const std::size_t wanted = capacity - 1;
  const std::size_t allowed = Allowed(wanted, bytesLeft);
  std::size_t length = 0;
  for (std::size_t got;
       length < allowed && (got = ReadSome(&file, buffer + length, allowed - length)) > 0;) {
    length += got;
  }
  bytesLeft -= length;
  buffer[length] = '\0';
  platform::CloseFile(file);
  return length == allowed && allowed < wanted ? FileRead::kOverBudget : FileRead::kRead;
}

void ListFolder(void*, const char* path, bool (*take)(void* state, const char* name), void* state) {
  platform::ListFolder(path, take, state);
}

bool SameFolder(void*, const char* a, const char* b) {
  return platform::SameFolder(a, b);
}

// A system.reg being read, and how much more of it may be: no more than
// kMostRegistryBytes in all, the quick look's and the reader's together, and
// no more than the search's budget leaves.
struct RegistryFile {
  platform::File file;
  std::size_t left;
  std::uint64_t& bytesLeft;
  bool starved;  // a read got less than it asked for because the budget ran out
};

std::size_t ReadRegistry(void* context, char* buffer, std::size_t capacity) {
  auto& registry = *static_cast<RegistryFile*>(context);
  const std::size_t wanted = capacity < registry.left ? capacity : registry.left;
  const std::size_t allowed = Allowed(wanted, registry.bytesLeft);
  const std::size_t got = allowed == 0 ? 0 : ReadSome(&registry.file, buffer, allowed);
  registry.left -= got;
  registry.bytesLeft -= got;
  registry.starved = registry.starved || (allowed < wanted && got == allowed);
  return got;
}

// Whether the file holds a byte past kMostRegistryBytes: larger than any
// registry that Wine writes.  What the file system says of the size is not
// asked: a byte there is what counts.  Reads that byte, and leaves the file
// at its start.
bool LargerThanAnyRegistry(platform::File file, std::uint64_t& bytesLeft) {
  static_assert(kMostRegistryBytes <= 0xFFFFFFFFU, "the offset of a seek");
  platform::SeekFromStart(file, static_cast<std::uint32_t>(kMostRegistryBytes));
  char byte;
  const bool larger = platform::ReadBytes(file, &byte, 1) == 1;
  bytesLeft -= larger ? 1 : 0;
  platform::SeekFromStart(file, 0);
  return larger;
}

// Looks through the prefix's system.reg for the key's header, and reads the
// value, from that header on, only in a file that has it.  A file larger
// than any registry is passed over, unread.
KeyAnswer HasKey(void* context, const char* prefix, std::uint64_t& bytesLeft) {
  Lookup& lookup = *static_cast<Lookup*>(context);
  char path[kPathCapacity];
  if (!TextBuilder(path, sizeof path).Append(prefix).Append("/system.reg").Fits()) {
    return KeyAnswer::kNoKey;
  }
  RegistryFile registry{platform::OpenSharedForReading(path), kMostRegistryBytes, bytesLeft, false};
  if (!platform::IsOpen(registry.file)) {
    return KeyAnswer::kNoKey;
  }
  if (bytesLeft == 0) {
    platform::CloseFile(registry.file);
    return KeyAnswer::kOverBudget;
  }
  if (LargerThanAnyRegistry(registry.file, bytesLeft)) {
    platform::CloseFile(registry.file);
    if (watcher != nullptr) {
      watcher->tooLarge(path);
    }
    return KeyAnswer::kTooLarge;
  }
  const ByteSource source{&registry, ReadRegistry};
  lookup.answer = RegistryAnswer::kNoKey;
  std::size_t start = 0;
  if (MayHoldRegistryKey(source, kInstallKey, lookup.chunk, sizeof lookup.chunk, start) &&
      !registry.starved) {
    platform::SeekFromStart(registry.file, static_cast<std::uint32_t>(start));
    registry.left = kMostRegistryBytes - start;
    lookup.answer =
        FindRegistryString(source, kInstallKey, kInstallValue, lookup.value, sizeof lookup.value);
  }
  platform::CloseFile(registry.file);
  if (registry.starved) {
    lookup.answer = RegistryAnswer::kNoKey;
    return KeyAnswer::kOverBudget;
  }
  return lookup.answer != RegistryAnswer::kNoKey ? KeyAnswer::kKey : KeyAnswer::kNoKey;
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
  return FindInstallFolder(folder, capacity, kSearchBudget, nullptr);
}

bool FindInstallFolder(char* folder, std::size_t capacity, const SearchBudget& budget,
                       PrefixSearchReport* report) {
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
  const bool found = FindPrefixWithKey({std::getenv("WINEPREFIX"), std::getenv("HOME")}, calls,
                                       budget, work.search, prefix, sizeof prefix);
  if (report != nullptr) {
    *report = work.search.report;
  }
  if (watcher != nullptr) {
    watcher->ended(work.search.report, found ? prefix : nullptr);
  }
  return found && work.lookup.answer == RegistryAnswer::kString &&
         LocalPathInPrefix(prefix, work.lookup.value, folder, capacity);
}

void WatchPrefixSearch(const PrefixSearchWatcher* newWatcher) {
  watcher = newWatcher;
}

}  // namespace zorep
