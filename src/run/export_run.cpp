#include "run/export_run.h"

#include <cstring>

#include "base/path.h"
#include "base/text.h"
#include "paths/game/default_save.h"
#include "paths/settings/remembered_paths.h"
#include "paths/settings/settings_places.h"
#include "report/stage_report.h"
#include "run/direct_export.h"
#include "save/save_summary.h"

namespace zorep {
namespace {

// Every buffer of the run, held for its whole length.
struct RunState {
  Progress progress = kNothingRead;
  char inputName[kPathCapacity] = {};
  char outputName[kPathCapacity] = {};
  char workingFolder[kPathCapacity] = {};
  char openFolder[kPathCapacity] = {};
  char saveFolder[kPathCapacity] = {};
  SettingsPlaces settings = {};
  SaveSummary summary = {};
};

void StartUp(RunState& run) {
  platform::ReadWorkingFolder(run.workingFolder, kPathCapacity);
  std::memcpy(run.openFolder, run.workingFolder, kPathCapacity);
  std::memcpy(run.saveFolder, run.workingFolder, kPathCapacity);
  // Found once: the names are stored where zorep started, wherever the
  // dialogs move the current folder.
  FindSettingsPlaces(run.workingFolder, run.settings);
  const char* const settings = SettingsToRead(run.settings);
  if (settings != nullptr) {
    LoadRememberedPaths(settings, run.inputName, run.outputName);
  }
  FindDefaultSave(run.inputName);
  // A dialog starts either from its name or, without one, from the folder.
  if (!IsEmptyPath(run.inputName)) {
    ClearPath(run.openFolder);
  }
  if (!IsEmptyPath(run.outputName)) {
    ClearPath(run.saveFolder);
  }
}

// The dropped save as a full name into the input name; false, with the name
// empty, when it does not fit.
bool TakeDroppedSave(RunState& run, const char* droppedSave) {
  ClearPath(run.inputName);
  TextBuilder name(run.inputName, kPathCapacity);
  if (IsAbsolutePath(droppedSave)) {
    name.Append(droppedSave);
  } else {
    AppendPathName(name.Append(run.workingFolder), droppedSave);
  }
  if (!name.Fits()) {
    ClearPath(run.inputName);
    return false;
  }
  return true;
}

void ReadSave(RunState& run, UserInterface& user, const char* droppedSave) {
  if (droppedSave != nullptr) {
    TakeDroppedSave(run, droppedSave);
  } else if (!user.ChooseFile(
                 {FileDialog::kOpenSave, run.inputName, kPathCapacity, run.openFolder})) {
    return;
  }
  if (IsEmptyPath(run.inputName)) {  // chosen or dropped, but longer than the buffer
    user.Tell({Message::kCannotOpenSave, platform::FileError::kNameTooLong, droppedSave});
    return;
  }
  const platform::File file = platform::OpenForReading(run.inputName);
  if (!platform::IsOpen(file)) {
    user.Tell({Message::kCannotOpenSave, file.error, run.inputName});
    return;
  }
  if (ReadSaveSummary(file, run.summary)) {
    run.progress = kSaveRead;
  } else {
    user.Tell({Message::kNotSaveFile, platform::FileError::kNone, run.inputName});
  }
  platform::CloseFile(file);
}

// The save dialog, then the ".txt" rule.  When ".txt" turns the chosen name
// into that of another existing file, the user is asked as the dialog asks
// for its own name, and No brings the dialog back; so does a name that does
// not fit, or one that is the save or another save file, after a message.
// False when cancelled.
bool ChooseReportName(RunState& run, UserInterface& user) {
  for (;;) {
    if (!user.ChooseFile(
            {FileDialog::kSaveReport, run.outputName, kPathCapacity, run.saveFolder})) {
      return false;
    }
    const std::size_t chosenLength = std::strlen(run.outputName);
    // Chosen, but longer than the buffer, or than the buffer with ".txt".
    if (IsEmptyPath(run.outputName) || !EnsureTextExtension(run.outputName)) {
      user.Tell({Message::kCannotCreate, platform::FileError::kNameTooLong,
                 IsEmptyPath(run.outputName) ? nullptr : run.outputName});
      continue;
    }
    Message refusal;
    if (!MayTakeReport(run.outputName, run.inputName, refusal)) {
      user.Tell({refusal, platform::FileError::kNone, run.outputName});
      run.outputName[chosenLength] = '\0';  // the dialog again, with the name as typed
      ClearPath(run.saveFolder);
      continue;
    }
    const bool extended = std::strlen(run.outputName) != chosenLength;
    if (!extended || !platform::PathExists(run.outputName) ||
        user.Ask(Question::kReplaceExtended, run.outputName)) {
      return true;
    }
    run.outputName[chosenLength] = '\0';  // the dialog again, with the name as typed
  }
}

// After a report that could not be written, the save dialog comes back with
// the name that failed, so that another place can be chosen; Cancel ends.
// On any failure the chosen name keeps what it held.
void WriteReport(RunState& run, UserInterface& user) {
  while (ChooseReportName(run, user)) {
    ExportFailure failure;
    if (WriteReportFile(run.outputName, run.summary, ReportFormat::kReport, failure)) {
      run.progress = kReportWritten;
      if (failure.kept != nullptr) {
        user.Tell({Message::kCopyKept, platform::FileError::kNone, run.outputName, failure.kept});
      }
      user.ReportWritten(run.outputName, kReportLength);
      return;
    }
    user.Tell({failure.message, failure.cause, run.outputName, failure.kept});
    ClearPath(run.saveFolder);  // the dialog starts from the name that failed
  }
}

}  // namespace

bool EnsureTextExtension(char* outputName) {
  constexpr char kExtension[] = ".txt";
  constexpr std::size_t kExtensionLength = sizeof kExtension - 1;
  const std::size_t length = std::strlen(outputName);
  if (length >= kExtensionLength &&
      EqualIgnoringAsciiCase(outputName + length - kExtensionLength, kExtensionLength, kExtension,
                             kExtensionLength)) {
    return true;
  }
  return AppendToPath(outputName, kExtension);
}

RunResult ExportRun(UserInterface& user, const RunStart& start) {
  RunState run;
  StartUp(run);
  ReadSave(run, user, start.droppedSave);
  if (run.progress == kSaveRead) {
    WriteReport(run, user);
  }
  if (run.progress == kReportWritten) {
    StoreSettings(run.settings, start.settings, run.inputName, run.outputName);
  }
  return {kExitStatus, run.progress};
}

}  // namespace zorep
