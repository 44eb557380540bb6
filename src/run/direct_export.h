// An export without dialogs, for scripts: one save file to one report, in
// one of five forms, with nothing asked and zorep.ini left alone.
#pragma once

#include "platform/platform.h"
#include "report/stage_formats.h"
#include "run/user_interface.h"
#include "save/save_summary.h"

namespace zorep {

enum class ReportFormat : int {
  kReport,  // the fixed-column report in code page 932, as the dialogs' run writes it
  kText,    // the same lines in UTF-8 with LF line ends
  kCsv,     // a table for spreadsheets
  kJson,
  kHtml,  // a page for people, with bars
  kCount
};

// What an export writes besides the save's values.
struct ExportForm {
  ReportFormat format;
  // The older save whose values the changes are counted from (not with
  // kReport, whose form is fixed); null: none.
  const SaveSummary* older;
  const PageWords* pageWords;  // the page's words: kHtml writes nothing without them
};

// Why an export failed: the message, and the cause of the file failure
// behind it (kNone where there is none).
struct ExportFailure {
  Message message;
  platform::FileError cause;
  // A copy of the report's old bytes that zorep kept, by its whole name, or
  // null: after kWriteFailedIncomplete the copy of the incomplete report;
  // after a report written, one that an earlier run left and that could
  // not be proved that report's (then told as kCopyKept).
  const char* kept = nullptr;
};

// Whether `report` may take a report of the save file `save`: false, with
// `refusal` the message that says why, when it is the save itself (the same
// file, however named: a link, another path) or another save file.  A name
// where nothing is yet may.  `save` is null for a save from standard input.
bool MayTakeReport(const char* report, const char* save, Message& refusal);

// Writes the report of `summary` in `format` to the file `path`, the one
// way every report file is written: through a replacement, a link followed
// as the user's choice.  True when the report is in place and on the disk;
// otherwise `failure` says why: the file could not be created, or the
// report not written whole (the old file as it was, and whether anything
// unfinished was left), or it is in place but not confirmed on the disk.
bool WriteReportFile(const char* path, const SaveSummary& summary, ReportFormat format,
                     ExportFailure& failure);

// A save from standard input is read whole, up to this many bytes (the
// game's saves are a few KiB); a longer input is not a save.
inline constexpr std::uint32_t kMostSaveInput = 1024 * 1024;

// Reads the save from standard input into `summary`: true when the input is
// a save (a save's bytes, and its end within kMostSaveInput bytes);
// otherwise `failure` says why.  Of an input that is not a save, no more
// than kSaveLength bytes are read.
bool ReadSaveFromInput(SaveSummary& summary, ExportFailure& failure);

// Reads the save file `path`, or standard input when it is null, into
// `summary`; false, with `failure` saying why, when it cannot be read or is
// not a save.
bool ReadSaveForExport(const char* path, SaveSummary& summary, ExportFailure& failure);

// Writes the report of `summary`, read from `savePath` (null: standard
// input), in `form` to `reportPath` as ExportWithoutDialogs does.
bool ExportSummary(const SaveSummary& summary, const char* savePath, const char* reportPath,
                   const ExportForm& form, ExportFailure& failure);

// Reads the save file `savePath` (null: standard input), checks it, and
// writes its report in `format` to `reportPath`, exactly that name,
// replacing an existing regular file whole (anything else there is
// refused), or to standard output when `reportPath` is null (on a Windows
// console as characters, the report's code-page-932 lines as the text they
// hold).  The save
// itself, and any other save file, is refused as a report's name
// (MayTakeReport) before anything is made.  True when the report is
// complete; otherwise `failure` says why, and a named report file is as it
// was before.
bool ExportWithoutDialogs(const char* savePath, const char* reportPath, ReportFormat format,
                          ExportFailure& failure);

}  // namespace zorep
