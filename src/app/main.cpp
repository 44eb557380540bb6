// zorep: exports a save file of the game as a stage report.  The process
// entry is the one place that reads the command line and picks the front
// end: the command line answers what it asks for itself (the help, the
// version, an export without dialogs); otherwise the run starts with the
// common dialogs on Windows, and elsewhere with the terminal's prompts or
// the desktop's dialogs (ui/front_end.h says which), and ends the process
// with status 1.  Where the desktop's dialogs are wanted and no program is
// installed to show them, the process ends with status 3 before the run.
// On Linux, ZOREP_VERBOSE asks for a trace of the search for the game's
// Wine prefix on standard error (ui/search_trace.h).
#include <cstdlib>

#include "platform/platform.h"
#include "run/export_run.h"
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

[[noreturn]] void Start(int argc, const char* const* argv) {
  const zorep::ui::Language language = zorep::ui::UserLanguage();
#if defined(_WIN32)
  constexpr zorep::ui::ShowLine kShowWithoutConsole = zorep::win32::ShowInBox;
#else
  constexpr zorep::ui::ShowLine kShowWithoutConsole = nullptr;
#endif
  const zorep::command_line::CommandLine line = zorep::command_line::Parse(argc, argv);
  if (line.action != zorep::command_line::Action::kRun) {
    zorep::platform::EndProcess(
        zorep::command_line::CarryOut(line, ZOREP_VERSION, language, kShowWithoutConsole));
  }
#if defined(_WIN32)
  zorep::UserInterface& user = zorep::win32::CommonDialogs(language);
#else
  if (zorep::ui::VerboseWanted(std::getenv(zorep::ui::kVerboseVariable))) {
    zorep::WatchPrefixSearch(zorep::ui::SearchTrace());
  }
  const zorep::ui::FrontEnd frontEnd = zorep::ui::ChooseFrontEnd(
      zorep::platform::StandardInputKind(), std::getenv("WAYLAND_DISPLAY"), std::getenv("DISPLAY"),
      line.frontEnd);
  zorep::UserInterface* chosen;
  if (frontEnd == zorep::ui::FrontEnd::kDesktop) {
    static zorep::desktop::FoundTool tool;
    if (!zorep::desktop::FindTool(tool)) {
      zorep::desktop::TellNoTool(language);
      zorep::platform::EndProcess(zorep::ui::kNoWayToAskStatus);
    }
    static zorep::desktop::DesktopUserInterface desktop(tool.tool, tool.program, language);
    chosen = &desktop;
  } else {
    static zorep::terminal::TerminalUserInterface terminal(
        zorep::platform::OpenStandardStream(zorep::platform::StandardStream::kInput),
        zorep::platform::OpenStandardStream(zorep::platform::StandardStream::kError), language);
    chosen = &terminal;
  }
  zorep::UserInterface& user = *chosen;
#endif
  zorep::platform::EndProcess(zorep::ExportRun(user, line.save).status);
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
