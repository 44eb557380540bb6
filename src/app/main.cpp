// zorep: exports a save file of the game as a stage report.  The process
// entry is the one place that reads the command line and picks the front
// end: the command line answers what it asks for itself (the help, the
// version, an export without dialogs); otherwise the run starts with the
// common dialogs on Windows, and elsewhere with the terminal's prompts or
// the desktop's dialogs (ui/front_end.h says which), once, or once for each
// of several dropped saves, and ends the process with status 1.  Where the
// desktop's dialogs cannot be shown and nothing else can ask, the process
// ends with status 3 before the run.  On Linux, ZOREP_VERBOSE asks for a
// trace of the search for the game's Wine prefix on standard error
// (ui/search_trace.h).  On Windows this entry is linked twice: zorep.exe,
// of the graphical subsystem, and zorep.com, of the console subsystem, which
// consoles and scripts wait for; both do the same, whatever they are called.
#include <cstdlib>

#include "platform/platform.h"
#include "run/export_run.h"
#include "save/save_summary.h"
#include "ui/command_line/command_line.h"
#include "ui/language.h"
#if defined(_WIN32)
#include "platform/win32/wide_text.h"
#include "ui/win32/common_dialogs.h"
#else
#include "paths/game/install_folder.h"
#include "ui/desktop/desktop_ui.h"
#include "ui/front_end.h"
#include "ui/search_trace.h"
#include "ui/terminal/terminal_ui.h"
#endif

namespace {

// Runs the export once, or once for each of several dropped saves.
int RunAll(zorep::UserInterface& user, const zorep::command_line::CommandLine& line,
           zorep::RunStart start) {
  if (line.action != zorep::command_line::Action::kRunEach) {
    return zorep::ExportRun(user, start).status;
  }
  int status = 0;
  for (int i = 0; i < line.nameCount; ++i) {
    start.droppedSave = line.names[i];
    status = zorep::ExportRun(user, start).status;
  }
  return status;
}

#if !defined(_WIN32)
// The desktop's dialogs, when its display answers and zenity or kdialog is
// installed; else the prompts in a terminal window; else ends with status 3
// after saying why.
zorep::UserInterface& DesktopOrEnd(const zorep::command_line::CommandLine& line,
                                   zorep::ui::Language language) {
  if (!zorep::desktop::DisplayAnswers(std::getenv("WAYLAND_DISPLAY"),
                                      std::getenv("XDG_RUNTIME_DIR"), std::getenv("DISPLAY"),
                                      zorep::desktop::ProbeDisplaySocket)) {
    zorep::desktop::TellNoDisplay(language);
    zorep::platform::EndProcess(zorep::ui::kNoWayToAskStatus);
  }
  static zorep::desktop::FoundTool tool;
  if (!zorep::desktop::FindTool(tool)) {
    if (zorep::desktop::RunInTerminalWindow(line.names, line.nameCount)) {
      zorep::platform::EndProcess(zorep::kExitStatus);
    }
    zorep::desktop::TellNoTool(language);
    zorep::platform::EndProcess(zorep::ui::kNoWayToAskStatus);
  }
  static zorep::desktop::DesktopUserInterface desktop(tool.tool, tool.program, language);
  return desktop;
}
#endif

[[noreturn]] void Start(int argc, const char* const* argv) {
  const zorep::ui::Language language = zorep::ui::UserLanguage();
#if defined(_WIN32)
  constexpr zorep::ui::ShowLine kShowWithoutConsole = zorep::win32::ShowInBox;
  constexpr bool kDropping = true;
#else
  constexpr zorep::ui::ShowLine kShowWithoutConsole = nullptr;
  constexpr bool kDropping = false;
#endif
  zorep::command_line::CommandLine line = zorep::command_line::Parse(argc, argv);
  // Saves are dropped on the Windows program; on Linux the desktop entry
  // hands them over with --dialogs.
  zorep::command_line::TakeDroppedSaves(line, kDropping, zorep::IsSaveFile);
  if (line.action != zorep::command_line::Action::kRun &&
      line.action != zorep::command_line::Action::kRunEach) {
    zorep::platform::EndProcess(
        zorep::command_line::CarryOut(line, ZOREP_VERSION, language, kShowWithoutConsole));
  }
  zorep::RunStart start = {.droppedSave = line.save};
#if defined(_WIN32)
  const int status = RunAll(zorep::win32::CommonDialogs(language), line, start);
#else
  if (zorep::ui::VerboseWanted(std::getenv(zorep::ui::kVerboseVariable))) {
    zorep::WatchPrefixSearch(zorep::ui::SearchTrace());
  }
  const zorep::ui::FrontEnd frontEnd = zorep::ui::ChooseFrontEnd(
      zorep::platform::StandardInputKind(), std::getenv("WAYLAND_DISPLAY"), std::getenv("DISPLAY"),
      line.frontEnd);
  int status;
  if (frontEnd == zorep::ui::FrontEnd::kDesktop) {
    // Started from a menu, the working folder is the home folder.
    start.settings = zorep::SettingsHome::kUserFolder;
    status = RunAll(DesktopOrEnd(line, language), line, start);
  } else {
    // --hold comes from the terminal window opened for a menu start, whose
    // working folder is the home folder too.
    if (line.hold) {
      start.settings = zorep::SettingsHome::kUserFolder;
    }
    static zorep::terminal::TerminalUserInterface terminal(
        zorep::platform::OpenStandardStream(zorep::platform::StandardStream::kInput),
        zorep::platform::OpenStandardStream(zorep::platform::StandardStream::kError), language);
    status = RunAll(terminal, line, start);
    if (line.hold) {
      terminal.Hold();
    }
  }
#endif
  zorep::platform::EndProcess(status);
}

}  // namespace

#if defined(_WIN32)
// The arguments as Windows gives them, UTF-16, each turned into UTF-8.  An
// argument that does not convert, or does not fit, is an empty one (which
// names no file).  Past the first few, arguments are extra anyway.
int wmain(int argc, wchar_t** argv) {
  zorep::platform::PrepareProcess();
  constexpr int kMostArguments = 8;
  static char arguments[kMostArguments][zorep::kPathCapacity];
  static const char* pointers[kMostArguments + 1];
  const int count = argc < kMostArguments ? argc : kMostArguments;
  for (int i = 0; i < count; ++i) {
    if (!zorep::platform::WideToUtf8(argv[i], arguments[i], zorep::kPathCapacity)) {
      arguments[i][0] = '\0';
    }
    pointers[i] = arguments[i];
  }
  if (argc > kMostArguments) {
    pointers[kMostArguments] = "...";  // one argument too many, whatever it is
  }
  Start(argc > kMostArguments ? kMostArguments + 1 : count, pointers);
}
#else
int main(int argc, char** argv) {
  zorep::platform::PrepareProcess();
  Start(argc, argv);
}
#endif
