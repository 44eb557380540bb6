// The Win32 platform layer's replacement of a file: a new file beside the
// old one put in its place by ReplaceFileW, or the old file written in place
// behind a copy, and what killed runs left taken care of first.
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <cwchar>

#include "base/text.h"
#include "platform/copy_header.h"
#include "platform/platform.h"
#include "platform/replacement_steps.h"
#include "platform/temporary_name.h"
#include "platform/win32/file_layer.h"
#include "platform/win32/system_calls.h"
#include "platform/win32/system_library.h"
#include "platform/win32/wide_text.h"

namespace zorep::platform {

using win32::FailedWithLastError;
using win32::FileOf;
using win32::HandleOf;
using win32::OpenDiskFileWide;

namespace {

// The full name of the file that `handle` is open on, into `destination`:
// the file that a link leads to, where the handle was opened through one.
// False, with `destination` unchanged, when the system cannot tell.
bool FinalName(HANDLE handle, char* destination) {
  static wchar_t target[kWidePathCapacity];
  const DWORD length = GetFinalPathNameByHandleW(handle, target, kWidePathCapacity,
                                                 FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  static char name[kPathCapacity];
  if (length == 0 || length >= kPathCapacity || !WideToUtf8(target, name, kPathCapacity)) {
    return false;
  }
  std::memcpy(destination, name, std::strlen(name) + 1);
  return true;
}

// Random numbers from the system's own source (RtlGenRandom, which
// advapi32.dll of the system's folder exports as SystemFunction036), else
// from the clock and the process, which the exclusive creation makes as safe.
std::uint32_t RandomNumber() {
  using GenerateCall = BOOLEAN(WINAPI*)(PVOID, ULONG);
  const auto generate = SystemFunction<GenerateCall>(L"advapi32.dll", "SystemFunction036");
  std::uint32_t value = 0;
  if (generate != nullptr && generate(&value, sizeof value)) {
    return value;
  }
  static std::uint32_t count = 0;
  LARGE_INTEGER now = {};
  QueryPerformanceCounter(&now);
  return (static_cast<std::uint32_t>(now.QuadPart) * 2654435761U) ^ GetCurrentProcessId() ^
         (++count * 40503U);
}

// The destination as the temporary names identify it: its full name, without
// a long-path prefix and with ASCII letters in upper case, since Windows
// takes names without regard to case.
bool IdentifyDestination(const char* destination, std::uint64_t& identity, FileError& cause) {
  wchar_t wide[kWidePathCapacity];
  static wchar_t full[kWidePathCapacity];
  if (!Utf8ToWide(destination, wide, kWidePathCapacity)) {
    return FailedWithLastError(cause);
  }
  const DWORD length = GetFullPathNameW(wide, kWidePathCapacity, full, nullptr);
  if (length == 0 || length >= kWidePathCapacity) {
    return Failed(cause, FileError::kNameTooLong);
  }
  const wchar_t* name = full;
  if (std::wcsncmp(name, L"\\\\?\\UNC\\", 8) == 0) {
    name += 6;  // "\\server\..." from "\\?\UNC\server\..."
  } else if (std::wcsncmp(name, L"\\\\?\\", 4) == 0) {
    name += 4;
  }
  identity = kIdentityStart;
  for (; *name != L'\0'; ++name) {
    const wchar_t unit = *name >= L'a' && *name <= L'z' ? *name - (L'a' - L'A') : *name;
    identity = AddToIdentity(identity, &unit, sizeof unit);
  }
  return true;
}

// True when the file open as `handle` is not the one named `name`: the
// name is a link that the system followed (Wine follows its host's links,
// which Windows' calls do not show as links, even where a link of Windows
// would be opened itself).
bool LeadsElsewhere(HANDLE handle, const char* name) {
  static char final[kReplacementNameCapacity];
  std::uint64_t opened = 0;
  std::uint64_t named = 0;
  FileError ignored = FileError::kNone;
  return CopyText(final, sizeof final, name) && FinalName(handle, final) &&
         IdentifyDestination(final, opened, ignored) && IdentifyDestination(name, named, ignored) &&
         opened != named;
}

// `name` in the folder of `destination`, into `path`.
bool Beside(const char* destination, const char* name, char* path, std::size_t capacity,
            FileError& cause) {
  const auto prefix = static_cast<std::size_t>(FolderPartLength(destination) + 1);
  return TextBuilder(path, capacity).Append(destination, prefix).Append(name).Fits() ||
         Failed(cause, FileError::kNameTooLong);
}

// Creates a file of `kind` for the destination `identity` in the folder of
// the file named `beside`, open without sharing; its name into `path`.
// INVALID_HANDLE_VALUE, with `cause` telling why, when that fails.
HANDLE CreateTemporary(const char* beside, std::uint64_t identity, TemporaryKind kind, char* path,
                       FileError& cause) {
  constexpr int kAttempts = 64;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    char name[kTemporaryNameLength + 1];
    FormatTemporaryName(name, identity, RandomNumber(), kind);
    wchar_t wide[kWidePathCapacity];
    if (!Beside(beside, name, path, kReplacementNameCapacity, cause)) {
      break;
    }
    if (!ToSystemPath(path, wide, kWidePathCapacity)) {
      FailedWithLastError(cause);
      break;
    }
    SetLastError(ERROR_SUCCESS);
    FileError made = FileError::kNone;
    const HANDLE handle =
        OpenDiskFileWide(wide, GENERIC_READ | GENERIC_WRITE | DELETE, 0, CREATE_NEW, 0, made);
    if (handle != INVALID_HANDLE_VALUE) {
      return handle;
    }
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) {
      Failed(cause, made);
      break;
    }
  }
  Failed(cause, FileError::kInUse);  // unless it names why: every name tried is another run's
  path[0] = '\0';
  return INVALID_HANDLE_VALUE;
}

// Where a killed run stopped between the two renames of ReplaceFileW, the
// destination is missing and its old file is beside it under a copy's name:
// that file is put back in its place before anything else.  An aside is
// the old file itself, never a copy with a header.
void PutAsideBack(const char* destination) {
  FileError ignored = FileError::kNone;  // what cannot be put back stays for the sweep
  wchar_t wide[kWidePathCapacity];
  std::uint64_t identity = 0;
  if (!ToSystemPath(destination, wide, kWidePathCapacity) ||
      GetFileAttributesW(wide) != INVALID_FILE_ATTRIBUTES ||
      GetLastError() != ERROR_FILE_NOT_FOUND ||
      !IdentifyDestination(destination, identity, ignored)) {
    return;
  }
  struct Search {
    const char* destination;
    const wchar_t* wide;
    std::uint64_t identity;
  } search = {destination, wide, identity};
  char folder[kReplacementNameCapacity];
  const auto prefix = static_cast<std::size_t>(FolderPartLength(destination));
  if (!TextBuilder(folder).Append(destination, prefix).Fits()) {
    return;
  }
  ListFolder(
      folder,
      [](void* context, const char* name) {
        const auto& search = *static_cast<const Search*>(context);
        if (!IsTemporaryNameOf(name, search.identity, TemporaryKind::kCopy)) {
          return true;
        }
        char path[kReplacementNameCapacity];
        wchar_t aside[kWidePathCapacity];
        const auto prefix = static_cast<std::size_t>(FolderPartLength(search.destination) + 1);
        if (!TextBuilder(path).Append(search.destination, prefix).Append(name).Fits() ||
            !ToSystemPath(path, aside, kWidePathCapacity)) {
          return true;
        }
        // Without sharing: a file that a living run holds does not open.
        const HANDLE file = FileSystemCalls().createFile(
            aside, GENERIC_READ, 0, nullptr, OPEN_EXISTING,
            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
          return true;
        }
        char start[sizeof kCopyMark] = {};
        DWORD got = 0;
        const bool isCopy = !ReadFile(file, start, sizeof start, &got, nullptr) ||
                            GetFileType(file) != FILE_TYPE_DISK || StartsAsCopy(start, got);
        CloseHandle(file);
        // Never over a file that is there again: one step, or none.
        return isCopy ||
               FileSystemCalls().moveFile(aside, search.wide, MOVEFILE_WRITE_THROUGH) == 0;
      },
      &search);
}

// Removes the file open as `handle` (with delete access) once it is closed.
bool RemoveWhenClosed(HANDLE handle, FileError& cause) {
  FILE_DISPOSITION_INFO disposition = {TRUE};
  return FileSystemCalls().setFileInformation(handle, FileDispositionInfo, &disposition,
                                              sizeof disposition) != 0 ||
         FailedWithLastError(cause);
}

// The folder for the copy of a file whose own folder takes no new files,
// ending in a separator: %LOCALAPPDATA%\zorep, the user's own, made first
// when `make`.  Never the temporary folder, which cleaners empty.
bool StateFolder(char* folder, std::size_t capacity, bool make, FileError& cause) {
  char state[kPathCapacity];
  if (!ReadUserStateFolder(state, sizeof state) ||
      !TextBuilder(folder, capacity).Append(state).Append("\\zorep").Fits()) {
    return make && Failed(cause, FileError::kMissing);
  }
  if (make ? !CreateFolders(folder) : !IsFolder(folder)) {
    return false;
  }
  std::size_t used = std::strlen(folder);
  return AppendBytes(folder, capacity, used, "\\", 1) || Failed(cause, FileError::kNameTooLong);
}

struct SweepState {
  const char* folder;        // ending in a separator
  Replacement* replacement;  // whose `kept` names a copy left as it is
  HANDLE old;                // INVALID_HANDLE_VALUE: there is none
  bool copiesOnly;
  bool swept;
};

// One name of a swept folder: a new file of the destination that no living
// run holds is removed; a copy that proves itself a whole copy of the old
// file is written back into it and removed; any other copy stays, named in
// the replacement's `kept`.
bool SweepOne(void* context, const char* name) {
  auto& sweep = *static_cast<SweepState*>(context);
  const std::uint64_t identity = sweep.replacement->state.identity;
  const bool newFile =
      !sweep.copiesOnly && IsTemporaryNameOf(name, identity, TemporaryKind::kNewFile);
  if (!newFile && !IsTemporaryNameOf(name, identity, TemporaryKind::kCopy)) {
    return true;
  }
  char path[kReplacementNameCapacity];
  wchar_t wide[kWidePathCapacity];
  if (!TextBuilder(path).Append(sweep.folder).Append(name).Fits() ||
      !ToSystemPath(path, wide, kWidePathCapacity)) {
    return true;
  }
  // Without sharing: a file that a living run holds does not open.
  const HANDLE leftover =
      FileSystemCalls().createFile(wide, GENERIC_READ | DELETE, 0, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (leftover == INVALID_HANDLE_VALUE) {
    return true;
  }
  if (GetFileType(leftover) == FILE_TYPE_DISK) {
    if (newFile) {
      FILE_DISPOSITION_INFO disposition = {TRUE};
      FileSystemCalls().setFileInformation(leftover, FileDispositionInfo, &disposition,
                                           sizeof disposition);
    } else if (sweep.old == INVALID_HANDLE_VALUE ||
               !steps::CopyProvesItself(FileOf(leftover), FileOf(sweep.old))) {
      // Not a whole copy of this file: never written anywhere, and said.
      CopyText(sweep.replacement->kept, sizeof sweep.replacement->kept, path);
    } else if (!steps::WriteBack(FileOf(leftover), FileOf(sweep.old), sweep.replacement->error) ||
               !RemoveWhenClosed(leftover, sweep.replacement->error)) {
      // Not written back (the copy stays, for a later run), or not removed.
      sweep.swept = false;
    }
  }
  CloseHandle(leftover);
  return sweep.swept;
}

bool Sweep(const char* folder, Replacement& replacement, HANDLE old, bool copiesOnly) {
  // The folder as ListFolder takes it: without its last separator.
  char listed[kReplacementNameCapacity];
  const std::size_t length = std::strlen(folder);
  if (length < 2 || !TextBuilder(listed).Append(folder, length - 1).Fits()) {
    return true;  // no folder part: nothing beside it was ever made
  }
  SweepState sweep = {folder, &replacement, old, copiesOnly, true};
  ListFolder(listed, SweepOne, &sweep);
  return sweep.swept;
}

// What killed runs left for the destination: in its folder, and copies in
// the user's state folder.
bool SweepLeftovers(Replacement& replacement) {
  char folder[kReplacementNameCapacity];
  if (!Beside(replacement.state.destination, "", folder, sizeof folder, replacement.error)) {
    return false;
  }
  const HANDLE old =
      replacement.state.existed ? HandleOf(replacement.state.held) : INVALID_HANDLE_VALUE;
  if (!Sweep(folder, replacement, old, false)) {
    return false;
  }
  char state[kReplacementNameCapacity];
  FileError none = FileError::kNone;  // no state folder: nothing there to sweep
  return !StateFolder(state, sizeof state, false, none) || Sweep(state, replacement, old, true);
}

}  // namespace

void steps::Clear(Replacement& replacement) {
  replacement.file = FileOf(INVALID_HANDLE_VALUE);
  replacement.state.held = FileOf(INVALID_HANDLE_VALUE);
  replacement.state.copy = FileOf(INVALID_HANDLE_VALUE);
  replacement.state.identity = 0;
  replacement.state.created = 0;
  replacement.state.attributes = 0;
  replacement.state.existed = false;
  replacement.state.inPlace = false;
  replacement.state.link = false;
  replacement.state.destination[0] = '\0';
  replacement.state.temporary[0] = '\0';
  replacement.state.copyName[0] = '\0';
}

void steps::Finish(Replacement& replacement) {
  if (replacement.file.handle != replacement.state.held.handle) {
    CloseFile(replacement.file);
  }
  CloseFile(replacement.state.held);
  CloseFile(replacement.state.copy);
  Clear(replacement);
}

void steps::Prepare() {}

bool steps::RemoveNewFile(Replacement& replacement) {
  CloseFile(replacement.file);
  replacement.file = FileOf(INVALID_HANDLE_VALUE);
  wchar_t wide[kWidePathCapacity];
  return ToSystemPath(replacement.state.temporary, wide, kWidePathCapacity) &&
         (FileSystemCalls().deleteFile(wide) != 0 || GetLastError() == ERROR_FILE_NOT_FOUND);
}

bool steps::RemoveCopy(const Replacement& replacement) {
  FileError ignored = FileError::kNone;
  return RemoveWhenClosed(HandleOf(replacement.state.copy), ignored);
}

void steps::KeepCopy(Replacement& replacement) {
  CopyText(replacement.kept, sizeof replacement.kept, replacement.state.copyName);
}

// The calls on an open file that a copy is made of.

std::int64_t steps::ReadAt(File file, std::uint64_t offset, void* buffer, std::uint32_t count) {
  OVERLAPPED at = {};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  if (!ReadFile(HandleOf(file), buffer, count, &got, &at)) {
    return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
  }
  return got;
}

bool steps::WriteAll(File file, const void* bytes, std::uint32_t count, FileError& cause) {
  DWORD put = 0;
  if (!FileSystemCalls().writeFile(HandleOf(file), bytes, count, &put, nullptr)) {
    return FailedWithLastError(cause);
  }
  return put == count || Failed(cause, FileError::kNoSpace);
}

bool steps::SeekTo(File file, std::uint64_t offset, FileError& cause) {
  LARGE_INTEGER to = {};
  to.QuadPart = static_cast<LONGLONG>(offset);
  return SetFilePointerEx(HandleOf(file), to, nullptr, FILE_BEGIN) != 0 ||
         FailedWithLastError(cause);
}

bool steps::CutAt(File file, std::uint64_t length, FileError& cause) {
  return SeekTo(file, length, cause) &&
         (SetEndOfFile(HandleOf(file)) != 0 || FailedWithLastError(cause));
}

bool steps::Flush(File file, FileError& cause) {
  return FileSystemCalls().flushFileBuffers(HandleOf(file)) != 0 || FailedWithLastError(cause);
}

std::int64_t steps::LengthOf(File file) {
  LARGE_INTEGER size = {};
  return GetFileSizeEx(HandleOf(file), &size) != 0 ? size.QuadPart : -1;
}

bool steps::IdentifyCopied(File file, CopyHeader& header, FileError& cause) {
  const HANDLE handle = HandleOf(file);
  BY_HANDLE_FILE_INFORMATION information = {};
  if (!GetFileInformationByHandle(handle, &information)) {
    return FailedWithLastError(cause);
  }
  header = CopyHeader{};
  std::memcpy(header.mark, kCopyMark, sizeof header.mark);
  header.device = information.dwVolumeSerialNumber;
  header.inode =
      (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
  // No creation time: Wine gives a file of its host the time of its last
  // change there, which the write in place moves.  NTFS's file index holds
  // a sequence number that tells an index used again apart.
  return true;
}

// The old file written in place: first a durable copy of it, beside it, or
// in the user's state folder when its folder takes no new files.
bool steps::BeginInPlace(Replacement& replacement) {
  HANDLE copy =
      CreateTemporary(replacement.state.destination, replacement.state.identity,
                      TemporaryKind::kCopy, replacement.state.copyName, replacement.error);
  if (copy == INVALID_HANDLE_VALUE) {
    if (replacement.error != FileError::kNoAccess) {
      return false;
    }
    replacement.error = FileError::kNone;
    char temporary[kReplacementNameCapacity];
    char inside[kReplacementNameCapacity];
    if (!StateFolder(temporary, sizeof temporary, true, replacement.error)) {
      return FailedWithLastError(replacement.error);  // unless it named why
    }
    if (!TextBuilder(inside).Append(temporary).Append("x").Fits()) {
      return Failed(replacement.error, FileError::kNameTooLong);
    }
    copy = CreateTemporary(inside, replacement.state.identity, TemporaryKind::kCopy,
                           replacement.state.copyName, replacement.error);
    if (copy == INVALID_HANDLE_VALUE) {
      return false;
    }
  }
  replacement.state.copy = FileOf(copy);
  const HANDLE old = HandleOf(replacement.state.held);
  if (!steps::WriteCopy(replacement.state.held, replacement.state.copy, replacement.error)) {
    return false;
  }
  if (SetFilePointer(old, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) {
    return FailedWithLastError(replacement.error);
  }
  replacement.state.inPlace = true;
  replacement.file = replacement.state.held;
  return true;
}

bool steps::Begin(const char* path, LinkUse links, Replacement& replacement) {
  if (std::strlen(path) + 1 > kPathCapacity) {
    return Failed(replacement.error, FileError::kNameTooLong);
  }
  wchar_t wide[kWidePathCapacity];
  if (!ToSystemPath(path, wide, kWidePathCapacity)) {
    return FailedWithLastError(replacement.error);
  }
  // The full name, separators and all in the system's form: the new file
  // goes into its folder.
  static wchar_t full[kWidePathCapacity];
  const DWORD fullLength = GetFullPathNameW(wide, kWidePathCapacity, full, nullptr);
  if (fullLength == 0) {
    return FailedWithLastError(replacement.error);
  }
  if (fullLength >= kWidePathCapacity ||
      !WideToUtf8(full, replacement.state.destination, kPathCapacity)) {
    return Failed(replacement.error, FileError::kNameTooLong);
  }
  PutAsideBack(replacement.state.destination);
  // An existing file must be a file on a disk that nobody holds, and that
  // may be written.  It is held for writing without sharing while it is
  // replaced, so that no other program starts to use it meanwhile.  It is
  // looked for by opening it, since not every file that exists has
  // attributes (Wine gives a FIFO of its host none).
  const DWORD attributes = GetFileAttributesW(wide);
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ==
          FILE_ATTRIBUTE_DIRECTORY) {
    return Failed(replacement.error, FileError::kNotRegularFile);
  }
  // A link in place of a file of our own is replaced itself, never
  // followed.  A link chosen as the report's name leads to the file that is
  // replaced, and stays a link: a symbolic link of Windows, or under Wine
  // one of the host, which Windows' calls do not show as a link but resolve
  // all the same.
  const DWORD linkFlag = links == LinkUse::kReplaceLink ? FILE_FLAG_OPEN_REPARSE_POINT : 0;
  FileError opening = FileError::kNone;
  const HANDLE old =
      OpenDiskFileWide(wide, GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING, linkFlag, opening);
  if (old == INVALID_HANDLE_VALUE) {
    if (opening == FileError::kNoAccess) {
      // One that may be read but not written is read-only.
      const HANDLE reading = FileSystemCalls().createFile(
          wide, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | linkFlag, nullptr);
      if (reading != INVALID_HANDLE_VALUE) {
        CloseHandle(reading);
        return Failed(replacement.error, FileError::kReadOnly);
      }
      return Failed(replacement.error, FileError::kNoAccess);
    }
    if (opening != FileError::kMissing) {
      return Failed(replacement.error, opening);
    }
  } else {
    replacement.state.held = FileOf(old);
    replacement.state.existed = true;
    if (links == LinkUse::kReplaceTarget) {
      FinalName(old, replacement.state.destination);  // or the name as chosen
    }
  }
  BY_HANDLE_FILE_INFORMATION information = {};
  if (replacement.state.existed) {
    if (!GetFileInformationByHandle(old, &information)) {
      return FailedWithLastError(replacement.error);
    }
    // The attribute says so, even where the system lets this process write.
    if ((information.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
      return Failed(replacement.error, FileError::kReadOnly);
    }
    replacement.state.attributes = information.dwFileAttributes;
    replacement.state.created =
        (static_cast<std::uint64_t>(information.ftCreationTime.dwHighDateTime) << 32) |
        information.ftCreationTime.dwLowDateTime;
    replacement.state.link = links == LinkUse::kReplaceLink &&
                             ((information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
                              LeadsElsewhere(old, replacement.state.destination));
  }
  if (!IdentifyDestination(replacement.state.destination, replacement.state.identity,
                           replacement.error) ||
      !SweepLeftovers(replacement)) {
    return false;
  }

  // A new file, which ReplaceFileW gives the old one's identity; else the
  // old file written in place, unless it is a file of zorep's own that
  // another link shares.
  const bool mayWriteInPlace =
      replacement.state.existed && !replacement.state.link &&
      (links == LinkUse::kReplaceTarget || information.nNumberOfLinks == 1);
  return steps::OpenNewOrInPlace(replacement, mayWriteInPlace, information.nNumberOfLinks > 1);
}

bool steps::CreateNewFile(Replacement& replacement) {
  const HANDLE made =
      CreateTemporary(replacement.state.destination, replacement.state.identity,
                      TemporaryKind::kNewFile, replacement.state.temporary, replacement.error);
  replacement.file = FileOf(made);
  return made != INVALID_HANDLE_VALUE;
}

namespace {

// Gives the new file the old one's attributes and creation time, which
// ReplaceFileW does not keep everywhere (Wine keeps neither), and the
// archive attribute, which any file that is written gets.
bool KeepAttributes(Replacement& replacement) {
  constexpr DWORD kKept =
      FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  FILE_BASIC_INFO basic = {};
  basic.CreationTime.QuadPart = static_cast<LONGLONG>(replacement.state.created);
  basic.FileAttributes = (replacement.state.attributes & kKept) | FILE_ATTRIBUTE_ARCHIVE;
  return FileSystemCalls().setFileInformation(HandleOf(replacement.file), FileBasicInfo, &basic,
                                              sizeof basic) != 0 ||
         FailedWithLastError(replacement.error);
}

// Puts the new file in place.  False when it is not; `confirmed` tells
// whether the system confirmed that the step reached the disk.
}  // namespace

bool steps::PutNewFileInPlace(Replacement& replacement, bool& confirmed) {
  const HANDLE made = HandleOf(replacement.file);
  const bool keep = replacement.state.existed && !replacement.state.link;
  if (!FileSystemCalls().flushFileBuffers(made) || (keep && !KeepAttributes(replacement))) {
    return FailedWithLastError(replacement.error);
  }
  // Both close just before the step, which needs them closed.
  replacement.file = FileOf(INVALID_HANDLE_VALUE);
  const bool closed = CloseHandle(made) != 0 || FailedWithLastError(replacement.error);
  CloseFile(replacement.state.held);
  replacement.state.held = FileOf(INVALID_HANDLE_VALUE);
  wchar_t from[kWidePathCapacity];
  wchar_t to[kWidePathCapacity];
  if (!closed || !ToSystemPath(replacement.state.temporary, from, kWidePathCapacity) ||
      !ToSystemPath(replacement.state.destination, to, kWidePathCapacity)) {
    return FailedWithLastError(replacement.error);  // unless the close named why
  }
  if (!replacement.state.existed || replacement.state.link) {
    // Nothing may take the place of a file that was not there.
    const DWORD flags =
        MOVEFILE_WRITE_THROUGH | (replacement.state.link ? MOVEFILE_REPLACE_EXISTING : 0);
    if (FileSystemCalls().moveFile(from, to, flags) == 0) {
      return FailedWithLastError(replacement.error);
    }
    replacement.state.temporary[0] = '\0';
    return true;
  }
  // ReplaceFileW puts the old file under a name of our own first, so that a
  // failure after that step can put it back.  It is named as a copy, never
  // as a disposable new file: a run that dies between the two renames
  // leaves the destination missing, and the next run puts it back first.
  char aside[kReplacementNameCapacity];
  char name[kTemporaryNameLength + 1];
  FormatTemporaryName(name, replacement.state.identity, RandomNumber(), TemporaryKind::kCopy);
  wchar_t wideAside[kWidePathCapacity];
  if (!Beside(replacement.state.destination, name, aside, sizeof aside, replacement.error)) {
    return false;
  }
  if (!ToSystemPath(aside, wideAside, kWidePathCapacity)) {
    return FailedWithLastError(replacement.error);
  }
  if (FileSystemCalls().replaceFile(to, from, wideAside, 0, nullptr, nullptr) == 0) {
    const DWORD error = GetLastError();
    if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
      FileSystemCalls().moveFile(wideAside, to, MOVEFILE_WRITE_THROUGH);  // the old file back
    }
    SetLastError(error);
    return FailedWithLastError(replacement.error);
  }
  replacement.state.temporary[0] = '\0';
  FileSystemCalls().deleteFile(wideAside);  // or a later run's sweep removes it
  // Whether the new file reached the disk with its new name.
  const HANDLE placed = FileSystemCalls().createFile(
      to, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  confirmed = placed != INVALID_HANDLE_VALUE && FileSystemCalls().flushFileBuffers(placed) != 0;
  if (!confirmed) {
    FailedWithLastError(replacement.error);
  }
  if (placed != INVALID_HANDLE_VALUE) {
    CloseHandle(placed);
  }
  return true;
}

// Makes the content written in place durable and removes the copy.
bool steps::EndInPlace(Replacement& replacement, bool& /*confirmed*/) {
  const HANDLE old = HandleOf(replacement.state.held);
  if (!SetEndOfFile(old) || !FileSystemCalls().flushFileBuffers(old)) {
    return FailedWithLastError(replacement.error);
  }
  if (!RemoveWhenClosed(HandleOf(replacement.state.copy), replacement.error)) {
    return false;
  }
  replacement.state.copyName[0] = '\0';
  return true;
}

}  // namespace zorep::platform
