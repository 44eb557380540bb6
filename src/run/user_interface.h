// How the export run talks to the user: two file dialogs, its messages and
// one question, each named by what it is.  A front end (the Windows common
// dialogs, the terminal prompts) renders them in its own words; tests script
// a user by implementing this.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace zorep {

// The two file dialogs of a run.
enum class FileDialog : int {
  kOpenSave,    // the open dialog, for the save file
  kSaveReport,  // the save dialog, for the report's name
  kCount
};

// What the run tells the user.  A failure of a file comes with its cause.
enum class Message : int {
  kNotSaveFile,            // the chosen file is not a save file of the game
  kCannotOpenSave,         // the save file could not be opened
  kCannotCreate,           // the report file could not be created
  kWriteFailed,            // the report could not be written whole; nothing is left of it
  kWriteFailedLeftover,    // the same, but the unfinished file could not be removed
  kWrittenUnconfirmed,     // the report is in place, but the system did not confirm it on the disk
  kOutputFailed,           // the report could not be written whole to standard output
  kReportIsTheSave,        // the report's name is the save being read, by another name or not
  kReportIsASave,          // the report's name is that of a save file, which is never replaced
  kWriteFailedIncomplete,  // the report could not be written whole, nor its old bytes put back:
                           // the file is incomplete, and a copy of its old bytes was kept
  kCopyKept,  // a copy that an earlier run left does not prove itself that file's: kept, unused
  kCount
};

// What the run asks the user: yes or no.
enum class Question : int {
  kReplaceExtended,  // ".txt" made the chosen name that of another existing file: replace it?
  kCount
};

// A message as the run tells it: which message, the cause of the file
// failure behind it, and the files it is about.
struct Notice {
  Message message;
  platform::FileError cause = platform::FileError::kNone;  // kNone: no file failure behind it
  const char* file = nullptr;  // the file it is about; null where it is about none
  const char* kept = nullptr;  // a file zorep kept for the user to know of (a copy); null: none
};

// A file dialog as the run opens it.
struct DialogRequest {
  FileDialog dialog;
  char* file;  // the name buffer: proposal in, choice out
  std::uint32_t maxFile;
  const char* initialFolder;  // empty when the dialog starts from its proposal
};

class UserInterface {
 public:
  // Shows the dialog: true when the user confirmed a name (for the open
  // dialog an existing file; for the save dialog after agreeing to replace
  // an existing file), whose full path is then in request.file.  A confirmed
  // path that does not fit in request.maxFile bytes is never cut:
  // request.file is then empty (all zero).
  virtual bool ChooseFile(const DialogRequest& request) = 0;
  // A message.
  virtual void Tell(const Notice& notice) = 0;
  // A question about the file `name`; true for yes.
  virtual bool Ask(Question question, const char* name) = 0;
  // Told once the report `path` of `bytes` bytes is in place.
  virtual void ReportWritten(const char* path, std::uint32_t bytes) = 0;

 protected:
  ~UserInterface() = default;
};

}  // namespace zorep
