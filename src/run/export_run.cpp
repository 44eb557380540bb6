#include "run/export_run.h"

#include <cstring>

#include "paths/default_save.h"
#include "paths/path_text.h"
#include "paths/remembered_paths.h"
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
  const platform::File file = platform::OpenForReading(run.inputName);
  if (!platform::IsOpen(file)) {
    return;
  }
  if (ReadSaveSummary(file, run.summary)) {
    run.progress = kSaveRead;
  } else {
    user.ShowMessage(kNotSaveFileText, kOpenTitle, kWarning);
  }
  platform::CloseFile(file);
}

void WriteReport(RunState& run, platform::UserInterface& user) {
  run.record = {.filter = kSaveFilter,
                .filterIndex = 1,
                .file = run.outputName,
                .maxFile = kPathCapacity,
                .initialFolder = run.saveFolder,
                .title = kSaveTitle,
                .flags = platform::kOfnOverwritePrompt | platform::kOfnHideReadOnly};
  if (!user.ChooseOutputFile(run.record)) {
    return;
  }

  // The dialog asked before accepting an existing file of the chosen name;
  // when ".txt" names another existing file, that one needs a question too.
  const std::size_t chosenLength = std::strlen(run.outputName);
  if (!EnsureTextExtension(run.outputName)) {
    user.ShowMessage(kCannotCreateText, kSaveTitle, kWarning);
    return;
  }
  const bool extended = std::strlen(run.outputName) != chosenLength;
  if (extended && PathExists(run.outputName) &&
      user.ShowMessage(kReplaceExtendedText, kSaveTitle,
                       platform::kMbYesNo | platform::kMbIconWarning) != platform::kIdYes) {
    return;
  }

  const platform::File file = platform::CreateForWriting(run.outputName);
  if (!platform::IsOpen(file)) {
    user.ShowMessage(kCannotCreateText, kSaveTitle, kWarning);
    return;
  }
  const bool complete = WriteStageReport(file, run.summary);
  platform::CloseFile(file);
  if (!complete) {
    // A short report must not pass for a written one.
    platform::RemoveFile(run.outputName);
    user.ShowMessage(kWriteFailedText, kSaveTitle, kWarning);
    return;
  }
  run.progress = kReportWritten;
}

}  // namespace

bool EnsureTextExtension(char* outputName) {
  const std::size_t length = std::strlen(outputName);
  if (length >= 4) {
    char last[4];
    for (std::size_t i = 0; i < 4; ++i) {
      const char c = outputName[length - 4 + i];
      last[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 0x20) : c;
    }
    if (std::memcmp(last, ".txt", 4) == 0) {
      return true;
    }
  }
  return AppendToPath(outputName, ".txt");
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
