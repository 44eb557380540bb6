// The steps of a file's replacement (see Replacement in platform.h) as each
// system takes them, for the story that replacement.cpp tells once over
// them: in which order they come, what is undone when one fails, and how a
// copy of an old file is written, proved and written back.  Each system's
// steps are in its replacement.cpp, with their state in the Replacement's
// fields.  Only for src/platform/.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/copy_header.h"
#include "platform/platform.h"

namespace zorep::platform::steps {

// ---------------------------------------------------------------------------
// Each system's own.

// Makes the process ready for its first replacement (POSIX: the handler
// that undoes a replacement when a signal ends the process).
void Prepare();
// Every field but `error` and `kept` back to "nothing made, nothing held".
void Clear(Replacement& replacement);
// Checks the destination, holds the old file, takes care of what killed
// runs left, and opens the new file or, behind a copy, the old one.
bool Begin(const char* path, LinkUse links, Replacement& replacement);
// Creates the new file beside the destination and opens it as
// `replacement.file`.
bool CreateNewFile(Replacement& replacement);
// Makes a whole, durable copy of the old file and opens the old file to be
// written in place as `replacement.file`.
bool BeginInPlace(Replacement& replacement);
// Puts the whole new file in the old one's place; `confirmed` false when
// the system did not confirm that it reached the disk.
bool PutNewFileInPlace(Replacement& replacement, bool& confirmed);
// Makes the content written in place durable and removes the copy.
bool EndInPlace(Replacement& replacement, bool& confirmed);
// Removes the new file; false when it could not be removed.
bool RemoveNewFile(Replacement& replacement);
// Removes the copy; false when it could not be removed.
bool RemoveCopy(const Replacement& replacement);
// Names the copy in `kept`: it stays for the user and the next run.
void KeepCopy(Replacement& replacement);
// Lets go of everything the replacement holds, and clears it.
void Finish(Replacement& replacement);

// The calls on an open file that a copy is made of.
//
// Reads up to `count` bytes at `offset`: how many came, 0 at the end, -1 on
// a failure.
std::int64_t ReadAt(File file, std::uint64_t offset, void* buffer, std::uint32_t count);
// Writes all of `count` bytes where the file stands, through the system's
// table of calls that tests replace.
bool WriteAll(File file, const void* bytes, std::uint32_t count, FileError& cause);
bool SeekTo(File file, std::uint64_t offset, FileError& cause);
// Cuts the file to `length` bytes.
bool CutAt(File file, std::uint64_t length, FileError& cause);
// Makes the file's bytes durable, through the table.
bool Flush(File file, FileError& cause);
// The file's length; -1 when the system does not tell it.
std::int64_t LengthOf(File file);
// The header of a copy of `file`, but for its length and checksum.
bool IdentifyCopied(File file, CopyHeader& header, FileError& cause);

// ---------------------------------------------------------------------------
// The same on every system (replacement.cpp).

// Writes a whole copy of `old` into the new, empty file `copy`: a header of
// zeros, the old bytes, made durable, and only then the header, made
// durable too, so that a copy cut short never proves itself.
bool WriteCopy(File old, File copy, FileError& cause);
// True when `copy` is a whole copy of the very file `old`: its header is a
// copy's, names that file as it is now, and its length and checksum are
// those of the bytes after it.
bool CopyProvesItself(File copy, File old);
// Writes the old bytes of the whole copy `copy` back over `old`, cuts `old`
// to their length and makes it durable, with calls that a signal handler
// may make (with a `buffer` of its own).
bool WriteBack(File copy, File old, char* buffer, std::size_t capacity, FileError& cause);
// WriteBack with the buffer of every copy outside a signal handler.
bool WriteBack(File copy, File old, FileError& cause);
// Opens where the new content goes: for an old file with other links that
// may be written in place (`linked`, `mayWriteInPlace`), the old file
// itself behind a copy; else a new file, and where its folder takes no new
// files and the old file may be written in place, the old file after all.
bool OpenNewOrInPlace(Replacement& replacement, bool mayWriteInPlace, bool linked);
// Undoes what the replacement made (see AbandonReplacement), and lets go
// of it.
ReplacementEnd Undo(Replacement& replacement);

}  // namespace zorep::platform::steps
