// The operating system's calls that zorep makes, behind one header: files,
// their whole replacement, folders, the registry, standard input, other
// programs and the process's set-up.
//
// platform_win32.cpp makes them with the Win32 API (the shipped zorep.exe),
// platform_posix.cpp with the POSIX calls (the native Linux build).  This
// layer holds system calls only: what zorep decides, parses or shows lives
// above it, built and tested on both systems.  Nothing above this layer
// includes a system header of either platform.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/path.h"

namespace zorep::platform {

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
  kCount
};

// The reason of the most recent failure of a file operation of this layer.
FileError LastFileError();

bool IsOpen(File file);

// Opens an existing regular file for reading; never creates one, never
// blocks, and refuses anything that is not a regular file.
File OpenForReading(const char* path);
// As OpenForReading, for a file that zorep only looks into and that other
// programs may hold at the same time (a Wine prefix's registry file): it
// neither takes nor respects another program's hold on it.
File OpenSharedForReading(const char* path);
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

// The process's standard output and standard error.
enum class StandardStream { kOutput, kError };

// The stream `which` as a file to write to, never to be closed; not open
// when the process has none.  On Windows, where zorep.exe has no console of
// its own, this first attaches to the console of the program that started
// it, when there is one and the stream is not redirected.
File OpenStandardStream(StandardStream which);
// Writes `length` bytes of UTF-8 text for a person to read: to a Windows
// console as its characters, elsewhere as the bytes themselves.  False when
// not all of it was written.
bool WriteText(File file, const char* text, std::size_t length);

// ---------------------------------------------------------------------------
// Folders and names.

// Copies the process's current folder into `buffer`; false when it cannot be
// read or does not fit, and then the buffer holds an empty text.
bool ReadWorkingFolder(char* buffer, std::size_t capacity);
// True when the system reports attributes for `path`: files and folders alike.
bool HasAttributes(const char* path);
// The user's own folder for what programs keep between runs, into `buffer`:
// %LOCALAPPDATA% on Windows; elsewhere $XDG_STATE_HOME when it is an
// absolute path, else $HOME/.local/state.  False, with the buffer empty,
// when the system names none or it does not fit.
bool ReadUserStateFolder(char* buffer, std::size_t capacity);
// Creates the folder `path` and any of its parents that are missing, each
// for the user alone where the system has such rights; true when the
// folder exists afterwards.
bool CreateFolders(const char* path);
// True when `path` is an existing folder (a link to one included).
bool IsFolder(const char* path);
// Hands each name of the folder `path` but "." and ".." to `take`, in the
// system's order, until it returns false; nothing when `path` is not a
// folder that can be read.
void ListFolder(const char* path, bool (*take)(void* state, const char* name), void* state);
// True when both paths lead to the same existing folder.
bool SameFolder(const char* a, const char* b);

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
// The machine-wide registry (HKEY_LOCAL_MACHINE), read only.  Only Windows
// has one; elsewhere the game's registry is a file of a Wine prefix, which
// the layers above read through the file calls.

inline constexpr bool kHasSystemRegistry =
#if defined(_WIN32)
    true;
#else
    false;
#endif

// Copies the string value `name` of the key `subkey` of HKEY_LOCAL_MACHINE
// (its 32-bit view, where 32-bit installers write) into `buffer` as UTF-8,
// terminated.  False, with the buffer left empty, when the key or the value
// is missing, the value is not a string, it does not fit in `capacity`
// bytes, or the system has no registry.
bool ReadMachineString(const char* subkey, const char* name, char* buffer, std::size_t capacity);

// ---------------------------------------------------------------------------
// Standard input, and other programs.

// What the process's standard input is.
enum class InputKind {
  kTerminal,  // a terminal
  kPipe,      // a pipe or a socket
  kFile,      // a regular file
  kOther,     // anything else: a device such as /dev/null, or none at all
};

InputKind StandardInputKind();

// True when `path` is a regular file that this process may run.
bool IsExecutableFile(const char* path);

// Runs the program argv[0] (looked up in PATH when the name holds no
// separator) with the arguments `argv` (ended by a null pointer), never
// through a shell: its standard input is empty and what it writes to
// standard error is dropped.  Waits for it to end, and leaves in
// `exitStatus` its exit status, or 128 plus the number of the signal that
// ended it.  What it writes to standard output lands in `output`, always
// terminated: `length` is how many bytes it wrote in all, so that a length
// of `capacity` or more says the output did not fit (`output` then holds its
// first capacity - 1 bytes).  Past 1 MiB nothing more is read, and a
// program that writes on gets a closed pipe.  False, with `output` empty,
// when the program could not be started; Windows never starts one here.
bool RunProgram(const char* const* argv, char* output, std::size_t capacity, std::size_t& length,
                int& exitStatus);

// ---------------------------------------------------------------------------
// The process.

// The name of the language of the system's interface for this user, where
// the system has one (Windows: "ja" for Japanese, "en" for any other);
// null elsewhere, where the locale's variables tell it.
const char* UserLanguageName();

// Called first thing in the process entry: on Windows, libraries that the
// system loads on demand are then taken from its own folder only, never from
// the program's folder or the working folder.
void PrepareProcess();

// Ends the process with `status`.
[[noreturn]] void EndProcess(int status);

}  // namespace zorep::platform
