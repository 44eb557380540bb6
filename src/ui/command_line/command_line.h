// zorep's command line, the same on every system:
//
//   zorep [--dialogs | --terminal]          the run with its dialogs
//   zorep [--dialogs | --terminal] SAVE     the same, SAVE in the open dialog's place
//   zorep [--format=FORMAT] [--compare=OLDER] SAVE REPORT
//                                           an export without any dialog
//   zorep -h | --help, zorep -V | --version
//
// Saves dropped on the Windows program, or opened together from a file
// manager through the desktop entry (zorep --dialogs SAVE...), are dropped
// saves, whatever their number: each gets a run of its own, in turn.  They
// are never read as SAVE REPORT.
//
// "--" ends the options; "-" as REPORT is standard output, as SAVE (or
// OLDER) standard input.  --dialogs and
// --terminal pick the Linux run's front end (the last one given counts);
// --hold makes the prompts wait for Enter before zorep ends (for a terminal
// window opened for the run alone, whose words would vanish with it);
// the Windows program, whose dialogs are its only one, takes and ignores
// them, as does an export.  An export ends
// with status 0 when the report is complete and 1 when anything failed,
// with one line on standard error that says what and why; a wrong command
// line ends with status 2.  zorep.ini plays no part in an export.
#pragma once

#include "run/direct_export.h"
#include "ui/error_line.h"
#include "ui/front_end.h"
#include "ui/language.h"

namespace zorep::command_line {

// What the command line asks for.
enum class Action {
  kRun,         // the run with its dialogs
  kRunEach,     // the run with its dialogs for each of several dropped saves, in turn
  kExport,      // an export without dialogs
  kHelp,        // -h, --help
  kVersion,     // -V, --version
  kUsageError,  // a wrong command line
};

// What is wrong with a wrong command line.
enum class Misuse {
  kNone,
  kUnknownOption,    // `culprit` is the option
  kUnknownFormat,    // `culprit` is the format's name
  kExtraArgument,    // `culprit` is the first argument too many
  kMissingOperands,  // --format without SAVE and REPORT
  kMissingValue,     // `culprit` is the option whose value is missing
  kCompareReport,    // --compare with the report, whose form is fixed
};

// Saves dropped at once are taken up to this many.
inline constexpr int kMostDroppedSaves = 8;

struct CommandLine {
  Action action;
  Misuse misuse;
  const char* culprit;
  ReportFormat format;
  // The run: the save in the open dialog's place (null: none); the export: SAVE.
  const char* save;
  const char* report;            // the export: REPORT, "-" being standard output
  const char* older;             // --compare: the older save (null: none)
  ui::FrontEndRequest frontEnd;  // the front end the run was asked to take
  bool formatGiven;              // --format was given
  bool hold;                     // --hold: wait for Enter at the end of the prompts' run
  // Every name given, in order; none when there are more than can be
  // dropped at once.
  const char* names[kMostDroppedSaves];
  int nameCount;
};

// Reads the command line (UTF-8 arguments, argv[0] the program's name).
// Nothing is done here but reading: two names are SAVE REPORT, more are
// too many, until TakeDroppedSaves says otherwise.
CommandLine Parse(int argc, const char* const* argv);

// Several names that are all save files (`isSave`) are dropped saves
// (kRunEach) where saves are dropped: on the Windows program (`dropping`),
// or with --dialogs or --terminal, as the desktop entry starts zorep.
// --format always means an export.
void TakeDroppedSaves(CommandLine& line, bool dropping, bool (*isSave)(const char* path));

// Does what `line` asks for that is not the run: writes the help or the
// version, says what is wrong with a wrong command line, or exports; returns
// the exit status.  `show` takes what has no standard stream to go to.  On
// Windows the help is that of windows_help.h, in a box its short form.
int CarryOut(const CommandLine& line, const char* version, ui::Language language,
             ui::ShowLine show);

}  // namespace zorep::command_line
