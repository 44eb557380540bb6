// zorep: exports a save file of the game as a stage report.  The process
// entry is the one place that reads the command line and picks the front
// end: the common dialogs on Windows, where the command line plays no part;
// elsewhere the terminal's prompts, after the command line's own answers.
// A run always ends the process with status 1.
#include <cstdio>

#include "platform/platform.h"
#include "run/export_run.h"
#if defined(_WIN32)
#include "ui/win32/common_dialogs.h"
#else
#include "ui/command_line/command_line.h"
#include "ui/language.h"
#include "ui/terminal/terminal_ui.h"
#endif

int main([[maybe_unused]] int argc, [[maybe_unused]] char** argv) {
  zorep::platform::PrepareProcess();
#if defined(_WIN32)
  zorep::UserInterface& user = zorep::win32::CommonDialogs();
#else
  int status;
  if (zorep::command_line::AnswerCommandLine(argc, argv, ZOREP_VERSION, status)) {
    zorep::platform::EndProcess(status);
  }
  static zorep::terminal::TerminalUserInterface terminal(stdin, stderr,
                                                         zorep::ui::EnvironmentLanguage());
  zorep::UserInterface& user = terminal;
#endif
  zorep::platform::EndProcess(zorep::ExportRun(user));
}
