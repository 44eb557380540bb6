#include "run/direct_export.h"

#include "report/stage_formats.h"
#include "report/stage_report.h"
#include "save/save_summary.h"

namespace zorep {
namespace {

bool Fail(ExportFailure& failure, Message message, platform::FileError cause) {
  failure = {message, cause};
  return false;
}

bool WriteFormat(platform::File file, const SaveSummary& summary, ReportFormat format) {
  switch (format) {
    case ReportFormat::kText:
      return WriteStageText(file, summary);
    case ReportFormat::kCsv:
      return WriteStageCsv(file, summary);
    case ReportFormat::kJson:
      return WriteStageJson(file, summary);
    case ReportFormat::kReport:
    case ReportFormat::kCount:
      break;
  }
  return WriteStageReport(file, summary);
}

// The message that tells how a replacement that did not succeed ended.
Message MessageOf(platform::ReplacementEnd end) {
  switch (end) {
    case platform::ReplacementEnd::kUndoneLeftover:
      return Message::kWriteFailedLeftover;
    case platform::ReplacementEnd::kUnconfirmed:
      return Message::kWrittenUnconfirmed;
    case platform::ReplacementEnd::kIncomplete:
      return Message::kWriteFailedIncomplete;
    case platform::ReplacementEnd::kDone:
    case platform::ReplacementEnd::kUndone:
      break;
  }
  return Message::kWriteFailed;
}

}  // namespace

bool MayTakeReport(const char* report, const char* save, Message& refusal) {
  if (!platform::PathExists(report)) {
    return true;
  }
  if (platform::SameFile(report, save)) {
    refusal = Message::kReportIsTheSave;
    return false;
  }
  if (IsSaveFile(report)) {
    refusal = Message::kReportIsASave;
    return false;
  }
  return true;
}

bool WriteReportFile(const char* path, const SaveSummary& summary, ReportFormat format,
                     ExportFailure& failure) {
  static platform::Replacement replacement;
  failure.kept = nullptr;
  const bool begun =
      platform::BeginReplacement(path, platform::LinkUse::kReplaceTarget, replacement);
  bool written = false;
  if (!begun) {
    Fail(failure, Message::kCannotCreate, platform::LastFileError());
  } else if (!WriteFormat(replacement.file, summary, format)) {
    const platform::FileError cause = platform::LastFileError();
    Fail(failure, MessageOf(platform::AbandonReplacement(replacement)), cause);
  } else {
    const platform::ReplacementEnd end = platform::CommitReplacement(replacement);
    written = end == platform::ReplacementEnd::kDone ||
              Fail(failure, MessageOf(end), platform::LastFileError());
  }
  if (replacement.kept[0] != '\0') {
    failure.kept = replacement.kept;
  }
  return written;
}

bool ExportWithoutDialogs(const char* savePath, const char* reportPath, ReportFormat format,
                          ExportFailure& failure) {
  SaveSummary summary;
  const platform::File save = platform::OpenForReading(savePath);
  if (!platform::IsOpen(save)) {
    return Fail(failure, Message::kCannotOpenSave, platform::LastFileError());
  }
  const bool isSave = ReadSaveSummary(save, summary);
  platform::CloseFile(save);
  if (!isSave) {
    return Fail(failure, Message::kNotSaveFile, platform::FileError::kNone);
  }

  if (reportPath == nullptr) {
    const platform::File output = platform::OpenStandardStream(platform::StandardStream::kOutput);
    if (!platform::IsOpen(output)) {
      return Fail(failure, Message::kOutputFailed, platform::FileError::kOther);
    }
    return WriteFormat(output, summary, format) ||
           Fail(failure, Message::kOutputFailed, platform::LastFileError());
  }
  Message refusal;
  if (!MayTakeReport(reportPath, savePath, refusal)) {
    return Fail(failure, refusal, platform::FileError::kNone);
  }
  return WriteReportFile(reportPath, summary, format, failure);
}

}  // namespace zorep
