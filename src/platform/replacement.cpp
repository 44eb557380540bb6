// The replacement of a file, told once for every system over the steps that
// each takes its own way (replacement_steps.h): the order of the steps,
// what is undone when one fails, and the copy that a file written in place
// stands behind.
#include <cstdint>

#include "platform/copy_header.h"
#include "platform/failure.h"
#include "platform/platform.h"
#include "platform/replacement_steps.h"
#include "platform/temporary_name.h"

namespace zorep::platform {
namespace steps {
namespace {

// The buffer of every copy outside a signal handler, which has its own.
char copyBuffer[65536];

// Reads `file` from `start` to its end into `buffer`, a piece at a time,
// and hands each piece's length to `take`.  False when `take` returns false,
// or when a read fails (kOther in `cause`, unless it names an earlier
// failure).  Calls nothing that a signal handler may not call.
template <typename Take>
bool EachPiece(File file, std::uint64_t start, char* buffer, std::size_t capacity, FileError& cause,
               Take take) {
  const auto most = static_cast<std::uint32_t>(capacity);
  for (std::uint64_t offset = start;;) {
    const std::int64_t got = ReadAt(file, offset, buffer, most);
    if (got < 0) {
      return Failed(cause, FileError::kOther);
    }
    if (got == 0) {
      return true;
    }
    if (!take(static_cast<std::uint32_t>(got))) {
      return false;
    }
    offset += static_cast<std::uint64_t>(got);
  }
}

}  // namespace

bool WriteCopy(File old, File copy, FileError& cause) {
  CopyHeader header;
  const CopyHeader unfinished = {};  // never proves itself until the end
  if (!IdentifyCopied(old, header, cause) ||
      !WriteAll(copy, &unfinished, sizeof unfinished, cause)) {
    return false;
  }
  header.checksum = kIdentityStart;
  header.length = 0;
  return EachPiece(old, 0, copyBuffer, sizeof copyBuffer, cause,
                   [&](std::uint32_t count) {
                     header.checksum = AddToChecksum(header.checksum, copyBuffer, count);
                     header.length += count;
                     return WriteAll(copy, copyBuffer, count, cause);
                   }) &&
         Flush(copy, cause) && SeekTo(copy, 0, cause) &&
         WriteAll(copy, &header, sizeof header, cause) && Flush(copy, cause);
}

bool CopyProvesItself(File copy, File old) {
  CopyHeader header;
  CopyHeader now;
  FileError ignored = FileError::kNone;
  if (ReadAt(copy, 0, &header, sizeof header) != static_cast<std::int64_t>(sizeof header) ||
      !IdentifyCopied(old, now, ignored) || !NamesSameFile(header, now) ||
      LengthOf(copy) != static_cast<std::int64_t>(kCopyStart + header.length)) {
    return false;
  }
  std::uint64_t checksum = kIdentityStart;
  return EachPiece(copy, kCopyStart, copyBuffer, sizeof copyBuffer, ignored,
                   [&](std::uint32_t count) {
                     checksum = AddToChecksum(checksum, copyBuffer, count);
                     return true;
                   }) &&
         checksum == header.checksum;
}

bool WriteBack(File copy, File old, char* buffer, std::size_t capacity, FileError& cause) {
  std::uint64_t length = 0;
  return SeekTo(old, 0, cause) &&
         EachPiece(copy, kCopyStart, buffer, capacity, cause,
                   [&](std::uint32_t count) {
                     length += count;
                     return WriteAll(old, buffer, count, cause);
                   }) &&
         CutAt(old, length, cause) && Flush(old, cause);
}

bool WriteBack(File copy, File old, FileError& cause) {
  return WriteBack(copy, old, copyBuffer, sizeof copyBuffer, cause);
}

bool OpenNewOrInPlace(Replacement& replacement, bool mayWriteInPlace, bool linked) {
  if (mayWriteInPlace && linked) {
    return BeginInPlace(replacement);
  }
  if (CreateNewFile(replacement)) {
    return true;
  }
  // A folder that takes no new files: the old file written in place, and
  // only what fails there is told.
  if (!mayWriteInPlace || replacement.error != FileError::kNoAccess) {
    return false;
  }
  replacement.error = FileError::kNone;
  return BeginInPlace(replacement);
}

// The new file removed; the old bytes written back from the copy, and the
// copy removed.  Where the old bytes could not be written back, the copy
// stays, named in `kept`, for the next run to write back.  The cause of
// what led here is the one that stays told.
ReplacementEnd Undo(Replacement& replacement) {
  bool clean = true;
  if (replacement.state.temporary[0] != '\0') {
    clean = RemoveNewFile(replacement);
  }
  if (replacement.state.copyName[0] != '\0') {
    FileError ignored = FileError::kNone;
    if (replacement.state.inPlace &&
        !WriteBack(replacement.state.copy, replacement.state.held, ignored)) {
      KeepCopy(replacement);
      Finish(replacement);
      return ReplacementEnd::kIncomplete;
    }
    clean = RemoveCopy(replacement) && clean;
  }
  Finish(replacement);
  return clean ? ReplacementEnd::kUndone : ReplacementEnd::kUndoneLeftover;
}

}  // namespace steps

bool BeginReplacement(const char* path, LinkUse links, Replacement& replacement) {
  steps::Clear(replacement);
  replacement.error = FileError::kNone;
  replacement.kept[0] = '\0';
  steps::Prepare();
  if (steps::Begin(path, links, replacement)) {
    return true;
  }
  steps::Undo(replacement);
  return false;
}

ReplacementEnd CommitReplacement(Replacement& replacement) {
  replacement.error = FileError::kNone;
  bool confirmed = true;
  const bool placed = replacement.state.inPlace ? steps::EndInPlace(replacement, confirmed)
                                                : steps::PutNewFileInPlace(replacement, confirmed);
  if (!placed) {
    return steps::Undo(replacement);
  }
  steps::Finish(replacement);
  return confirmed ? ReplacementEnd::kDone : ReplacementEnd::kUnconfirmed;
}

ReplacementEnd AbandonReplacement(Replacement& replacement) {
  return steps::Undo(replacement);
}

}  // namespace zorep::platform
