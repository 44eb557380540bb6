// The operating system's calls that zorep makes, behind one header: files,
// their whole replacement, folders, the registry, standard input, other
// programs and the process's set-up.
//
// The files of win32/ make them with the Win32 API (the shipped zorep.exe),
// the files of posix/ with the POSIX calls (the native Linux build): on each
// system one file each for files, their replacement, folders and the
// process (and on Windows the registry and the texts at the boundary).  This
// layer holds what each system does differently: its calls, and the steps by
// which a file is replaced on them (with the names and the header of the
// files a replacement leaves beside it); what zorep decides, parses or shows
// lives above it, built and tested on both systems.  Nothing above this
// layer includes a system header of either platform.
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

// Why a file operation failed, as far as the system says.
enum class FileError : int {
  kNone = 0,
  kMissing,         // no such file or folder
  kNoAccess,        // no rights
  kInUse,           // another program holds the file
  kNoSpace,         // the disk, or the size a file may have, is full
  kNotRegularFile,  // a folder, a device, a FIFO, a socket
  kNameTooLong,
  kReadOnly,  // the file may be read but not written: read-only
  kOther,
  kCount
};

// Every result of this layer carries its own cause: nothing holds "the last
// error" between calls.
struct File {
  std::intptr_t handle;
  // Why the file could not be opened; once it is open, why the first of its
  // writes that failed did so (kNone while none has).
  FileError error;
};

bool IsOpen(File file);

// Opens an existing regular file for reading, beside other readers: a file
// that another program writes (holds exclusively) is refused as in use.
// Never creates one, never blocks, and refuses anything that is not a
// regular file.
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
// Reads up to `count` bytes; returns how many were delivered (fewer at the
// file's end and on a failure, which zorep treats alike).
std::uint32_t ReadBytes(File file, void* buffer, std::uint32_t count);
// Writes `count` bytes; returns how many reached the file (0 on failure),
// and a failure's cause stays in `file.error` unless an earlier write's
// already does.
std::uint32_t WriteBytes(File& file, const void* bytes, std::uint32_t count);
void CloseFile(File file);
// Removes the file `path`: kNone, or why it could not.
FileError RemoveFile(const char* path);

// A file is never changed without a way back.  Its new content is written
// into a new file beside it, which takes the old file's place in one step
// once it is whole and on the disk, with the old file's owner, group and
// permissions (setuid and setgid only where owner and group are kept; on
// Windows its attributes, security and creation time).  Where a new file
// cannot keep that identity - the old file has other hard links, its owner
// or group cannot be given to a new file, or its folder takes no new files -
// the old file is written in place instead, as careful editors do: first a
// whole copy of it is made durable (beside it, or in the user's state
// folder when its folder takes no new files; POSIX: a header that binds it
// to the file, written under a new file's name and renamed to its copy
// name once durable), then the new bytes are written and made durable, then
// the copy is removed; on any failure the copy's bytes are written back.
// Until the end, and whenever anything fails, the old file keeps its bytes,
// or, when even the write-back fails, its copy does (kIncomplete).
//
// A file that is read-only is not replaced (kReadOnly).  Each new file and
// each copy has a name of temporary_name.h and is held (a flock; on Windows
// open without sharing) while its run lives.  Before anything is made, a
// replacement removes the new files of its destination that no living run
// holds, and writes back into the destination each copy of it that no
// living run holds and that proves itself a whole copy of that very file:
// what a killed run left.  Any other copy stays where it is, named in
// `kept`.  On POSIX systems the signals
// that end a process are held back while a file is created and named, and
// a handler undoes the replacement before the process ends by the signal;
// a signal that the process ignores stays ignored.

// Room for a name beside a destination of the longest name.
inline constexpr std::size_t kReplacementNameCapacity = kPathCapacity + 64;

// What each system's steps keep while a file is replaced, sized for that
// system alone (as SQLite sizes its sqlite3_file per system), for nobody
// but the platform layer to read.
struct ReplacementState {
  File held;               // the old file, held while it is replaced
  File copy;               // the copy of the old file, while it is written in place
  std::uint64_t identity;  // of the destination, in the temporary names
  bool existed;            // there was an old file
  bool inPlace;            // it is written in place
  bool link;               // there is a symbolic link at the name
#if defined(_WIN32)
  std::uint64_t created;                       // the old file's creation time
  std::uint32_t attributes;                    // the old file's attributes
  char destination[kReplacementNameCapacity];  // the whole name
#else
  std::intptr_t folder;                        // the destination's folder
  std::intptr_t copyFolder;                    // the copy's folder
  bool folderUnreadable;                       // the folder may be searched and written, not read
  char destination[kReplacementNameCapacity];  // the last part of the name
  char folderPath[kPathCapacity];              // the destination's folder as named
#endif
  char temporary[kReplacementNameCapacity];  // the new file's name, while it exists
  char copyName[kReplacementNameCapacity];   // the copy's name, while it exists
};

struct Replacement {
  File file;  // where the new content goes: the new file, or the old one written in place
  // Why BeginReplacement failed, or why the replacement ended as it did but
  // kDone: its first call that failed (kNone when none did).
  FileError error;
  // A copy that zorep kept for the user to know of, by its whole name;
  // empty when there is none.  Set by BeginReplacement (a leftover that
  // does not prove itself a whole copy of this file: never written back)
  // and by kIncomplete; kept until the next BeginReplacement.
  char kept[kReplacementNameCapacity];
  ReplacementState state;
};

// What a symbolic link at the chosen name means.
enum class LinkUse {
  // The user chose the name: the file that the system reaches through the
  // link for this process is written, and the link stays (on POSIX systems
  // in place, behind a copy; a link that the system refuses to follow, such
  // as another user's link in a sticky folder, is no access, and a link to
  // nothing is missing: no file is ever made through a link).
  kReplaceTarget,
  // A file of zorep's own: a link (symbolic or hard) is replaced itself,
  // never written through.
  kReplaceLink,
};

// How a replacement ended.
enum class ReplacementEnd {
  kDone,            // the new content is in place and on the disk
  kUndone,          // it failed; the old file (or its absence) is as it was, nothing is left
  kUndoneLeftover,  // it failed, and the new file or the copy could not be removed: the
                    // next replacement of this destination takes care of it
  kUnconfirmed,     // the new content is in place, but the system did not confirm that
                    // it reached the disk
  kIncomplete,      // it failed while the old file was written in place, and its old
                    // bytes could not be written back: the file is incomplete; its copy
                    // stays (`kept`), and the next replacement writes it back first
};

// Starts replacing `path`: checks that it is missing or a regular file that
// nobody holds and that may be written, takes care of what killed runs left
// for it, and opens the file that the new content goes to.  False, with
// nothing made and `replacement.error` telling why, otherwise.
bool BeginReplacement(const char* path, LinkUse links, Replacement& replacement);
// Makes the new content durable and puts it in place.  Anything but kDone
// and kUnconfirmed leaves the old file as it was; `replacement.error` tells
// why (the first call that failed).
ReplacementEnd CommitReplacement(Replacement& replacement);
// Gives up: the new file is removed, or the old bytes written back.
// kUndone, or kUndoneLeftover when something could not be removed;
// `replacement.error` is left as it was.
ReplacementEnd AbandonReplacement(Replacement& replacement);

// The process's standard streams.
enum class StandardStream { kInput, kOutput, kError };

// The stream `which` as a file to read (ReadBytes reads no further than it
// is asked to) or to write to, never to be closed; not open when the process
// has none.  On Windows, where zorep.exe has no console of its own, an
// output stream first attaches to the console of the program that started
// it, when there is one and the stream is not redirected.
File OpenStandardStream(StandardStream which);
// Writes `length` bytes of UTF-8 text for a person to read: to a Windows
// console as its characters (UTF-16, whatever the console's code page, a
// byte-order mark at the start left out: a console shows characters, not
// encodings), elsewhere as the bytes themselves.  False when not all of it
// was written, and the cause stays in `file.error` as for WriteBytes.
bool WriteText(File& file, const char* text, std::size_t length);
// True when `file` is a Windows console, which WriteText writes characters
// to; false for files, pipes, and every file elsewhere (a terminal takes the
// bytes themselves).
bool IsConsole(File file);

// ---------------------------------------------------------------------------
// Folders and names.

// Copies the process's current folder into `buffer`; false when it cannot be
// read or does not fit, and then the buffer holds an empty text.
bool ReadWorkingFolder(char* buffer, std::size_t capacity);
// True when the system reports attributes for `path`: files and folders
// alike, and a name that is there though this process may not look at it
// (a link the system refuses to follow, a folder without search rights).
bool PathExists(const char* path);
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
// True when both paths lead to the same existing file or folder, links
// followed as the system follows them: the same device and inode (on
// Windows the same volume and file ID), whatever the names.
bool SameFile(const char* a, const char* b);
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

#if !defined(_WIN32)
// Only where a desktop is asked through programs of its own (Linux): what
// its front end needs of the system.

// True when something listens on the local socket `path` (an abstract name,
// without its leading NUL, when `abstractName`).
bool LocalSocketAnswers(const char* path, bool abstractName);
// True when something listens on TCP port `port` of `host`, within a few
// seconds.
bool HostAnswers(const char* host, unsigned port);
// The path of this program's own file into `buffer`; false, with the buffer
// empty, when the system does not tell it or it does not fit.
bool ReadOwnProgram(char* buffer, std::size_t capacity);
#endif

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
