#include "run/export_run.h"

#include <cstring>

#include "paths/default_save.h"
#include "paths/path_text.h"
#include "paths/remembered_paths.h"
#include "paths/text.h"
#include "report/stage_report.h"
#include "run/run_texts.h"
#include "save/save_summary.h"

namespace zorep {
namespace {

// cppcheck-suppress badBitmaskCheck ; the OK button is the zero of its field
constexpr unsigned kWarning = platform::kMbOk | platform::kMbIconWarning;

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
  platform::DialogRecord record = {};
  platform::Replacement replacement = {};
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

// The line that names why a file operation failed, or nullptr.
const char* CauseOf(platform::FileError error) {
  switch (error) {
    case platform::FileError::kMissing:
      return kMissingCause;
    case platform::FileError::kNoAccess:
      return kNoAccessCause;
    case platform::FileError::kInUse:
      return kInUseCause;
    case platform::FileError::kNoSpace:
      return kNoSpaceCause;
    case platform::FileError::kNotRegularFile:
      return kNotRegularFileCause;
    case platform::FileError::kNameTooLong:
      return kNameTooLongCause;
    default:
      return nullptr;
  }
}

// One warning: `text`, then on its own line the cause of `error`.
void ShowFailure(platform::UserInterface& user, const char* text, const char* caption,
                 platform::FileError error) {
  char message[512] = {};
  std::size_t used = 0;
  AppendText(message, sizeof message, used, text);
  const std::size_t textLength = used;
  const char* cause = CauseOf(error);
  if (cause != nullptr && !(AppendText(message, sizeof message, used, "\n") &&
                            AppendText(message, sizeof message, used, cause))) {
    message[textLength] = '\0';  // no room for the cause: the text alone
  }
  user.ShowMessage(message, caption, kWarning);
}

void ReadSave(RunState& run, platform::UserInterface& user) {
  // The record is set anew for each dialog; what is not named here is zero.
  run.record = {.filter = kOpenFilter,
                .filterIndex = 0,
                .file = run.inputName,
                .maxFile = kPathCapacity,
                .initialFolder = run.openFolder,
                .title = kOpenTitle,
                .flags = platform::kOfnFileMustExist | platform::kOfnHideReadOnly};
  if (!user.ChooseInputFile(run.record)) {
    return;
  }
  if (IsEmptyPath(run.inputName)) {  // chosen, but longer than the buffer
    ShowFailure(user, kCannotOpenSaveText, kOpenTitle, platform::FileError::kNameTooLong);
    return;
  }
  const platform::File file = platform::OpenForReading(run.inputName);
  if (!platform::IsOpen(file)) {
    ShowFailure(user, kCannotOpenSaveText, kOpenTitle, platform::LastFileError());
    return;
  }
  if (ReadSaveSummary(file, run.summary)) {
    run.progress = kSaveRead;
  } else {
    user.ShowMessage(kNotSaveFileText, kOpenTitle, kWarning);
  }
  platform::CloseFile(file);
}

// The save dialog, then the ".txt" rule.  When ".txt" turns the chosen name
// into that of another existing file, the user is asked as the dialog asks
// for its own name, and No brings the dialog back.  False when cancelled.
bool ChooseReportName(RunState& run, platform::UserInterface& user) {
  for (;;) {
    run.record = {.filter = kSaveFilter,
                  .filterIndex = 1,
                  .file = run.outputName,
                  .maxFile = kPathCapacity,
                  .initialFolder = run.saveFolder,
                  .title = kSaveTitle,
                  .flags = platform::kOfnOverwritePrompt | platform::kOfnHideReadOnly};
    if (!user.ChooseOutputFile(run.record)) {
      return false;
    }
    if (IsEmptyPath(run.outputName)) {  // chosen, but longer than the buffer
      ShowFailure(user, kCannotCreateText, kSaveTitle, platform::FileError::kNameTooLong);
      return false;
    }
    const std::size_t chosenLength = std::strlen(run.outputName);
    if (!EnsureTextExtension(run.outputName)) {
      ShowFailure(user, kCannotCreateText, kSaveTitle, platform::FileError::kNameTooLong);
      return false;
    }
    const bool extended = std::strlen(run.outputName) != chosenLength;
    if (!extended || !PathExists(run.outputName) ||
        user.ShowMessage(kReplaceExtendedText, kSaveTitle,
                         platform::kMbYesNo | platform::kMbIconWarning) == platform::kIdYes) {
      return true;
    }
    run.outputName[chosenLength] = '\0';  // the dialog again, with the name as typed
  }
}

void WriteReport(RunState& run, platform::UserInterface& user) {
  if (!ChooseReportName(run, user)) {
    return;
  }
  // The report is written beside the chosen file and takes its place only
  // when whole: on any failure the chosen name keeps what it held.
  if (!platform::BeginReplacement(run.outputName, platform::LinkUse::kReplaceTarget,
                                  run.replacement)) {
    ShowFailure(user, kCannotCreateText, kSaveTitle, platform::LastFileError());
    return;
  }
  if (!WriteStageReport(run.replacement.file, run.summary)) {
    const platform::FileError error = platform::LastFileError();
    platform::AbandonReplacement(run.replacement);
    ShowFailure(user, kWriteFailedText, kSaveTitle, error);
    return;
  }
  if (!platform::CommitReplacement(run.replacement)) {
    ShowFailure(user, kWriteFailedText, kSaveTitle, platform::LastFileError());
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

int ExportRun(platform::UserInterface& user, int& progress) {
  RunState run;
  StartUp(run);
  ReadSave(run, user);
  if (run.progress == kSaveRead) {
    WriteReport(run, user);
  }
  if (run.progress == kReportWritten && !IsEmptyPath(run.settingsPath)) {
    StoreRememberedPaths(run.settingsPath, run.inputName, run.outputName);
  }
  progress = run.progress;
  return kExitStatus;
}

int ExportRun(platform::UserInterface& user) {
  int progress;
  return ExportRun(user, progress);
}

}  // namespace zorep
