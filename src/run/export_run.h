// The export run: zorep's one pass from the open dialog to the report.
#pragma once

#include "paths/settings/settings_places.h"
#include "run/user_interface.h"

namespace zorep {

// How far a run got: a save was read (1), then the report was written (2).
enum Progress : int { kNothingRead = 0, kSaveRead = 1, kReportWritten = 2 };

// The exit status of every run.
inline constexpr int kExitStatus = 1;

// Appends ".txt" to the output name unless its last four bytes already are
// ".txt" in any mix of ASCII case.  False, with the name unchanged, when
// there is no room for ".txt" and the terminator.
bool EnsureTextExtension(char* outputName);

// How a run ended: the process's exit status, which is always 1, and how far
// the run got.
struct RunResult {
  int status;
  Progress progress;
};

// How a run starts.
struct RunStart {
  // A file dropped on the program, or named on its command line: the save,
  // in the open dialog's place, checked and warned about as a chosen one.  A
  // relative name is taken in the working folder.  Null: the open dialog.
  const char* droppedSave = nullptr;
  // Where a new zorep.ini goes first: the user's folder for a run started
  // from a desktop's menu.
  SettingsHome settings = SettingsHome::kWorkingFolder;
};

// Runs the whole export once with `user` answering the dialogs.  A report is
// never written over the save, nor over any save file: the save dialog
// comes back after a message that says so.
RunResult ExportRun(UserInterface& user, const RunStart& start = {});

}  // namespace zorep
