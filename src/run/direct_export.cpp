/*
 * Reads a save, from a named file or from standard input, into a SaveSummary and writes its report
 * in one of the formats, either to standard output or through a platform replacement of a named
 * file. ExportWithoutDialogs runs ReadSaveForExport and then ExportSummary. ExportSummary refuses
 * a report name that is the save or another save file before WriteReplacement begins anything.
 * WriteFormat picks the writer for the format. Failures go into an ExportFailure through Fail,
 * which returns false so that it can end a boolean expression.
 */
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

// The message that tells how a replacement that did not succeed ended.
Message MessageOf(platform::ReplacementEnd end) {
  // kDone and kUndone have no message of their own; they, and any value outside the enum, get
  // kWriteFailed.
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

bool WriteFormat(platform::File& file, const SaveSummary& summary, const ExportForm& form) {
  const SaveSummary* const older = form.older;
  switch (form.format) {
    case ReportFormat::kText:
      // With an older save, the overload that counts changes from it is used.
      return older != nullptr ? WriteStageText(file, summary, *older)
                              : WriteStageText(file, summary);
    case ReportFormat::kCsv:
      return older != nullptr ? WriteStageCsv(file, summary, *older) : WriteStageCsv(file, summary);
    case ReportFormat::kJson:
      return older != nullptr ? WriteStageJson(file, summary, *older)
                              : WriteStageJson(file, summary);
    case ReportFormat::kHtml:
      // Without page words, kHtml returns false before anything is written; `older` is passed on
      // even when null.
      return form.pageWords != nullptr && WriteStageHtml(file, summary, *form.pageWords, older);
    case ReportFormat::kReport:
    case ReportFormat::kCount:
      break;
  }
  // kReport, kCount and any value outside the enum reach the fixed-column report, which takes no
  // older save.
  return WriteStageReport(file, summary);
}

// Writes the report through a replacement of `path`; true when it is in
// place (a copy kept on the way is named in `failure.kept` all the same).
bool WriteReplacement(const char* path, const SaveSummary& summary, const ExportForm& form,
                      ExportFailure& failure) {
  // Static, so whatever replacement.kept refers to is still reachable after this returns and
  // failure.kept points to it.
  static platform::Replacement replacement;
  // Cleared first, so a name from an earlier call is never reported again.
  failure.kept = nullptr;
  const bool begun =
      platform::BeginReplacement(path, platform::LinkUse::kReplaceTarget, replacement);
  bool written = false;
  if (!begun) {
    Fail(failure, Message::kCannotCreate, replacement.error);
  } else if (!WriteFormat(replacement.file, summary, form)) {
    // The cause is read before AbandonReplacement acts on the same replacement.
    const platform::FileError cause = replacement.file.error;
    Fail(failure, MessageOf(platform::AbandonReplacement(replacement)), cause);
  } else {
    const platform::ReplacementEnd end = platform::CommitReplacement(replacement);
    // Fail returns false, so any end other than kDone leaves `written` false and fills `failure`.
    written =
        end == platform::ReplacementEnd::kDone || Fail(failure, MessageOf(end), replacement.error);
  }
  // A kept copy is named even when the report is in place.
  if (replacement.kept[0] != '\0') {
    failure.kept = replacement.kept;
  }
  return written;
}

// Reads standard input into `buffer` until it is full or the input ends;
// returns how many bytes came.
std::uint32_t ReadInput(platform::File input, unsigned char* buffer, std::uint32_t capacity) {
  std::uint32_t length = 0;
  // ReadBytes may give fewer bytes than asked, so it is called again until the buffer is full;
  // zero ends the input.
  while (length < capacity) {
    const std::uint32_t got = platform::ReadBytes(input, buffer + length, capacity - length);
    if (got == 0) {
      break;
    }
    length += got;
  }
  return length;
}

}  // namespace

bool ReadSaveFromInput(SaveSummary& summary, ExportFailure& failure) {
  const platform::File input = platform::OpenStandardStream(platform::StandardStream::kInput);
  if (!platform::IsOpen(input)) {
    return Fail(failure, Message::kCannotOpenSave, platform::FileError::kOther);
  }
  // Only kSaveLength bytes are read before the check, so no more is read of an input that is not a
  // save.
  unsigned char save[kSaveLength];
  const std::uint32_t length = ReadInput(input, save, sizeof save);
  SaveSummary read;
  if (!ReadSaveSummary(save, length, read)) {
    return Fail(failure, Message::kNotSaveFile, platform::FileError::kNone);
  }
  // The rest of the save says nothing to zorep; it is read to its end, so
  // that the program that writes it ends well.
  unsigned char skipped[4096];
  std::uint32_t total = length;
  // The limit is checked before each read, so at most one 4096-byte block past it is read. An
  // input of exactly 1,048,576 bytes passes, and one byte more fails.
  for (std::uint32_t got;
       total <= kMostSaveInput && (got = ReadInput(input, skipped, sizeof skipped)) > 0;) {
    total += got;
  }
  if (total > kMostSaveInput) {
    return Fail(failure, Message::kNotSaveFile, platform::FileError::kNone);
  }
  // `summary` changes only on success.
  summary = read;
  return true;
}

bool MayTakeReport(const char* report, const char* save, Message& refusal) {
  // A name where nothing exists yet is never refused.
  if (!platform::PathExists(report)) {
    return true;
  }
  // With `save` null, only the save-file check applies.
  if (save != nullptr && platform::SameFile(report, save)) {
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
  // With no page words, kHtml always fails here.
  return WriteReplacement(path, summary, {format, nullptr, nullptr}, failure);
}

bool ReadSaveForExport(const char* path, SaveSummary& summary, ExportFailure& failure) {
  if (path == nullptr) {
    return ReadSaveFromInput(summary, failure);
  }
  const platform::File save = platform::OpenForReading(path);
  if (!platform::IsOpen(save)) {
    return Fail(failure, Message::kCannotOpenSave, save.error);
  }
  const bool isSave = ReadSaveSummary(save, summary);
  platform::CloseFile(save);
  // The file is closed whether or not it held a save.
  return isSave || Fail(failure, Message::kNotSaveFile, platform::FileError::kNone);
}

bool ExportSummary(const SaveSummary& summary, const char* savePath, const char* reportPath,
                   const ExportForm& form, ExportFailure& failure) {
  if (reportPath == nullptr) {
    platform::File output = platform::OpenStandardStream(platform::StandardStream::kOutput);
    if (!platform::IsOpen(output)) {
      return Fail(failure, Message::kOutputFailed, platform::FileError::kOther);
    }
    // A console shows characters: the report's code-page-932 lines are shown
    // as what they say, through the same text as --format=text.
    ExportForm shown = form;
    // Only kReport is shown as text on a console; other formats go out as chosen.
    if (platform::IsConsole(output) && form.format == ReportFormat::kReport) {
      shown.format = ReportFormat::kText;
    }
    return WriteFormat(output, summary, shown) ||
           Fail(failure, Message::kOutputFailed, output.error);
  }
  Message refusal;
  if (!MayTakeReport(reportPath, savePath, refusal)) {
    return Fail(failure, refusal, platform::FileError::kNone);
  }
  return WriteReplacement(reportPath, summary, form, failure);
}

bool ExportWithoutDialogs(const char* savePath, const char* reportPath, ReportFormat format,
                          ExportFailure& failure) {
  SaveSummary summary;
  // The export runs only after the save was read.
  return ReadSaveForExport(savePath, summary, failure) &&
         ExportSummary(summary, savePath, reportPath, {format, nullptr, nullptr}, failure);
}

}  // namespace zorep
