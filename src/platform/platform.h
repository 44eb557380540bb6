// The few operating-system services that zorep needs, behind one header.
//
// platform_win32.cpp implements them with the Win32 API (the shipped
// zorep.exe); platform_posix.cpp implements them for the native Linux build,
// with terminal prompts in place of the dialogs and a Wine prefix's
// system.reg in place of the registry.  Nothing above this layer includes a
// system header of either platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace zorep {

// Every path text lives in a buffer of this many bytes, terminator included.
inline constexpr std::size_t kPathCapacity = 4096;

}  // namespace zorep

namespace zorep::platform {

#if defined(_WIN32)
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// ---------------------------------------------------------------------------
// Files.  Every file is opened without sharing: while zorep holds it, no
// other process can open it, and a file that another process holds open
// (or, on POSIX systems, holds under a flock or a POSIX record lock) cannot
// be opened here.  No open ever blocks: a FIFO or a device is refused before
// anything is read from it.

struct File {
  std::intptr_t handle;
};

// Why the last file operation that failed did so, as far as the system says.
enum class FileError : int {
  kNone = 0,
  kMissing,         // no such file or folder
  kNoAccess,        // no rights
  kInUse,           // another program holds the file
  kNoSpace,         // the disk, or the size a file may have, is full
  kNotRegularFile,  // a folder, a device, a FIFO, a socket
  kNameTooLong,
  kOther,
};

// The reason of the most recent failure of a file operation of this layer.
FileError LastFileError();

bool IsOpen(File file);

// Opens an existing regular file for reading; never creates one, never
// blocks, and refuses anything that is not a regular file.
File OpenForReading(const char* path);
// Creates a file for writing, replacing an existing one by an empty file.
// Only for tests and benchmarks: zorep itself replaces files whole, below.
File CreateForWriting(const char* path);
// Positions the file at `offset` bytes from its start.
void SeekFromStart(File file, std::uint32_t offset);
// Reads up to `count` bytes; returns how many were delivered (0 on failure).
std::uint32_t ReadBytes(File file, void* buffer, std::uint32_t count);
// Writes `count` bytes; returns how many reached the file (0 on failure).
std::uint32_t WriteBytes(File file, const void* bytes, std::uint32_t count);
void CloseFile(File file);
bool RemoveFile(const char* path);

// A file is never changed in place.  Its new content is written into a new
// file beside it, which takes the old file's place in one step once it is
// whole and on the disk.  Until then, and whenever anything fails, the old
// file (or the absence of one) stays exactly as it was.
struct Replacement {
  File file;                        // the new file, open for writing
  char temporary[kPathCapacity];    // the new file's name
  char destination[kPathCapacity];  // the name it takes: a link's target, or the link itself
  File held;                        // the old file, held while it is replaced
};

// What a symbolic link at the chosen name means.
enum class LinkUse {
  kReplaceTarget,  // the user chose the name: the file it leads to is replaced, the link stays
  kReplaceLink,    // a file of our own: the link itself is replaced, never followed
};

// Starts replacing `path`: checks that it is missing or a regular file that
// nobody holds, then creates the new file exclusively in the same folder.
// False, with nothing created and LastFileError() telling why, otherwise.
bool BeginReplacement(const char* path, LinkUse links, Replacement& replacement);
// Makes the new file durable, closes it and puts it in place.  False, with
// the new file removed and the old one untouched, when any step fails.
bool CommitReplacement(Replacement& replacement);
// Closes and removes the new file; the old one stays as it was.
void AbandonReplacement(Replacement& replacement);

// ---------------------------------------------------------------------------
// Folders and names.

// Copies the process's current folder into `buffer`; false when it cannot be
// read or does not fit, and then the buffer holds an empty text.
bool ReadWorkingFolder(char* buffer, std::size_t capacity);
// True when the system reports attributes for `path`: files and folders alike.
bool HasAttributes(const char* path);

// Names inside zorep are UTF-8 on Windows and the file system's own bytes
// elsewhere.  zorep.ini files written before names were UTF-8 hold them in
// the system's narrow code page (the ANSI code page of Windows); these two
// convert between the two forms, exactly or not at all.  Where names are
// the file system's bytes, both copy the text unchanged.
//
// `name` in the narrow code page into `text`; false when a character has no
// exact equivalent there, or when the result and its terminator do not fit
// in `capacity` bytes.
bool NameToNarrow(const char* name, char* text, std::size_t capacity);
// `text` in the narrow code page as a name into `name`; false when a byte
// sequence is no character there, or when the result does not fit.
bool NarrowToName(const char* text, char* name, std::size_t capacity);

// ---------------------------------------------------------------------------
// The machine-wide registry (HKEY_LOCAL_MACHINE), read only.

struct RegistryKey {
  std::intptr_t handle;
};

// Opens `subkey` of HKEY_LOCAL_MACHINE for querying values.
bool OpenMachineKey(const char* subkey, RegistryKey& key);
// Copies the string value `name` of `key`, as a path of this system, into
// `buffer`, terminated.  False, with the buffer left empty, when the value is
// missing, is not a string, or does not fit in `capacity` bytes.
bool QueryPathValue(RegistryKey key, const char* name, char* buffer, std::size_t capacity);
void CloseKey(RegistryKey key);

// ---------------------------------------------------------------------------
// Dialogs and messages.

// The fields of the file dialog record that the run sets; every other field
// of the system's record is zero.
struct DialogRecord {
  const char* filter;  // pairs of NUL-terminated texts, ended by one more NUL
  std::uint32_t filterIndex;
  char* file;  // the name buffer: proposal in, choice out
  std::uint32_t maxFile;
  const char* initialFolder;
  const char* title;
  std::uint32_t flags;
};

inline constexpr std::uint32_t kOfnOverwritePrompt = 0x2;
inline constexpr std::uint32_t kOfnHideReadOnly = 0x4;
inline constexpr std::uint32_t kOfnFileMustExist = 0x1000;

inline constexpr unsigned kMbOk = 0x0;
inline constexpr unsigned kMbYesNo = 0x4;
inline constexpr unsigned kMbIconWarning = 0x30;
inline constexpr int kIdOk = 1;
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;

// The run's only ways to talk to the user: two modal file dialogs and a modal
// message box, none of them with an owner window.  Tests script a user by
// implementing this.
class UserInterface {
 public:
  // The open dialog: true when the user confirmed an existing file, whose
  // full path is then in record.file.  A confirmed path that does not fit in
  // record.maxFile bytes is never cut: record.file is then empty (all zero).
  virtual bool ChooseInputFile(const DialogRecord& record) = 0;
  // The save dialog: true when the user confirmed a name (after agreeing to
  // replace an existing file), whose full path is then in record.file, or
  // which left record.file empty because it does not fit, as above.
  virtual bool ChooseOutputFile(const DialogRecord& record) = 0;
  // A message box; returns the button pressed (kIdOk, kIdYes or kIdNo).
  virtual int ShowMessage(const char* text, const char* caption, unsigned style) = 0;
  // Told once the report `path` of `bytes` bytes is in place.  The dialogs
  // are the whole interface of the Windows program, which says nothing here.
  virtual void ReportWritten(const char* path, std::uint32_t bytes) = 0;

 protected:
  ~UserInterface() = default;
};

// The system's own dialogs: the common dialogs on Windows, prompts on the
// terminal elsewhere.
UserInterface& SystemUserInterface();

// Called first thing in the process entry: on Windows, libraries that the
// system loads on demand are then taken from its own folder only, never from
// the program's folder or the working folder.
void PrepareProcess();

// Ends the process with `status`.
[[noreturn]] void EndProcess(int status);

}  // namespace zorep::platform
