// zorep's command line, the same on every system:
//
//   zorep [--dialogs | --terminal]          the run with its dialogs
//   zorep [--dialogs | --terminal] SAVE     the same, SAVE in the open dialog's place
//   zorep [--format=FORMAT] SAVE REPORT     an export without any dialog
//   zorep -h | --help, zorep -V | --version
//
// "--" ends the options; "-" as REPORT is standard output.  --dialogs and
// --terminal pick the Linux run's front end (the last one given counts);
// the Windows program, whose dialogs are its only one, takes and ignores
// them, as does an export.  An export ends
// with status 0 when the report is complete and 1 when anything failed,
// with one line on standard error that says what and why; a wrong command
// line ends with status 2.  zorep.ini plays no part in an export.
#pragma once

#include "ui/front_end.h"
#include "ui/language.h"

namespace zorep::command_line {

// What the process entry is to do once the command line is read.
struct Decision {
  bool runDialogs;               // start the run with its dialogs
  const char* dropped;           // with this save file in the open dialog's place; null: none
  int status;                    // otherwise: end with this status
  ui::FrontEndRequest frontEnd;  // the front end the run was asked to take
};

// Shows a text where the process has no standard output or error (a Windows
// program started without a console): an error, or what was asked for;
// null where there always are both.
using ShowLine = void (*)(const char* utf8, bool error);

// Reads the command line (UTF-8 arguments) and does what it asks for: the
// help, the version, or an export without dialogs.
Decision Decide(int argc, const char* const* argv, const char* version, ui::Language language,
                ShowLine showWithoutConsole);

}  // namespace zorep::command_line
