#include "run/export_run.h"

#include <cstring>

#include "base/path.h"
#include "base/text.h"
#include "paths/default_save.h"
#include "paths/remembered_paths.h"
#include "report/stage_report.h"
#include "run/direct_export.h"
#include "save/save_summary.h"

namespace zorep {
namespace {

// Every buffer of the run, held for its whole length.
struct RunState {
  int progress = kNothingRead;
  char inputName[kPathCapacity] = {};
  char outputName[kPathCapacity] = {};
  char workingFolder[kPathCapacity] = {};
  char openFolder[kPathCapacity] = {};
  char saveFolder[kPathCapacity] = {};
  char settingsPath[kPathCapacity] = {};  // empty when there is none
  SaveSummary summary = {};
};

void StartUp(RunState& run) {
  platform::ReadWorkingFolder(run.workingFolder, kPathCapacity);
  std::memcpy(run.openFolder, run.workingFolder, kPathCapacity);
  std::memcpy(run.saveFolder, run.workingFolder, kPathCapacity);
  // Formed once: the names are stored where zorep started, wherever the
  // dialogs move the current folder.  Without a working folder, or without
  // room for the file name, there is nowhere to remember anything.
  std::memcpy(run.settingsPath, run.workingFolder, kPathCapacity);
  if (IsEmptyPath(run.workingFolder) || !AppendPathPart(run.settingsPath, kSettingsFileName)) {
    ClearPath(run.settingsPath);
  }

  if (!IsEmptyPath(run.settingsPath)) {
    LoadRememberedPaths(run.settingsPath, run.inputName, run.outputName);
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
  if (!IsAbsolutePath(droppedSave)) {
    const char separator[2] = {kPathSeparator, '\0'};
    name.Append(run.workingFolder).Append(separator);
  }
  if (!name.Append(droppedSave).Fits()) {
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
    user.Tell(Message::kCannotOpenSave, platform::FileError::kNameTooLong);
    return;
  }
  const platform::File file = platform::OpenForReading(run.inputName);
  if (!platform::IsOpen(file)) {
    user.Tell(Message::kCannotOpenSave, platform::LastFileError());
    return;
  }
  if (ReadSaveSummary(file, run.summary)) {
    run.progress = kSaveRead;
  } else {
    user.Tell(Message::kNotSaveFile, platform::FileError::kNone);
  }
  platform::CloseFile(file);
}

// The save dialog, then the ".txt" rule.  When ".txt" turns the chosen name
// into that of another existing file, the user is asked as the dialog asks
// for its own name, and No brings the dialog back.  False when cancelled.
bool ChooseReportName(RunState& run, UserInterface& user) {
  for (;;) {
    if (!user.ChooseFile(
            {FileDialog::kSaveReport, run.outputName, kPathCapacity, run.saveFolder})) {
      return false;
    }
    if (IsEmptyPath(run.outputName)) {  // chosen, but longer than the buffer
      user.Tell(Message::kCannotCreate, platform::FileError::kNameTooLong);
      return false;
    }
    const std::size_t chosenLength = std::strlen(run.outputName);
    if (!EnsureTextExtension(run.outputName)) {
      user.Tell(Message::kCannotCreate, platform::FileError::kNameTooLong);
      return false;
    }
    const bool extended = std::strlen(run.outputName) != chosenLength;
    if (!extended || !PathExists(run.outputName) ||
        user.Ask(Question::kReplaceExtended, run.outputName)) {
      return true;
    }
    run.outputName[chosenLength] = '\0';  // the dialog again, with the name as typed
  }
}

void WriteReport(RunState& run, UserInterface& user) {
  if (!ChooseReportName(run, user)) {
    return;
  }
  // On any failure the chosen name keeps what it held.
  ExportFailure failure;
  if (!WriteReportFile(run.outputName, run.summary, ReportFormat::kReport, failure)) {
    user.Tell(failure.message, failure.cause);
    return;
  }
  run.progress = kReportWritten;
  user.ReportWritten(run.outputName, kReportLength);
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

int ExportRun(UserInterface& user, const char* droppedSave, int& progress) {
  RunState run;
  StartUp(run);
  ReadSave(run, user, droppedSave);
  if (run.progress == kSaveRead) {
    WriteReport(run, user);
  }
  if (run.progress == kReportWritten && !IsEmptyPath(run.settingsPath)) {
    StoreRememberedPaths(run.settingsPath, run.inputName, run.outputName);
  }
  progress = run.progress;
  return kExitStatus;
}

int ExportRun(UserInterface& user, int& progress) {
  return ExportRun(user, nullptr, progress);
}

int ExportRun(UserInterface& user) {
  int progress;
  return ExportRun(user, nullptr, progress);
}

}  // namespace zorep
