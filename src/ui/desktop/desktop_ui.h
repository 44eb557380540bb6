// The run's dialogs as the desktop's own: its file choosers, message boxes
// and question, each shown by zenity or kdialog (see dialog_commands.h), in
// the user's language.  A chooser starts from the run's proposal or folder,
// and its save chooser asks before it takes an existing file's name.  When
// the program that shows a dialog fails (it could not be started, or ended
// with a status other than 0 or 1), the dialog counts as cancelled, and
// zorep says so in an error box where it can and on standard error.
#pragma once

#include <cstddef>

#include "base/path.h"
#include "run/user_interface.h"
#include "ui/desktop/dialog_commands.h"
#include "ui/desktop/display.h"

namespace zorep::desktop {

// Runs a program as platform::RunProgram does; a test puts a stand-in in
// its place.
using ProgramRunner = bool (*)(const char* const* argv, char* output, std::size_t capacity,
                               std::size_t& length, int& exitStatus);

class DesktopUserInterface final : public UserInterface {
 public:
  // `program` is the path of `tool`, kept by the caller for the object's
  // lifetime.
  DesktopUserInterface(Tool tool, const char* program, Language language,
                       ProgramRunner run = platform::RunProgram)
      : tool_(tool), program_(program), language_(language), run_(run) {}

  bool ChooseFile(const DialogRequest& request) override;
  void Tell(const Notice& notice) override;
  bool Ask(Question question, const char* name) override;
  // Once the report is written, a box names it.
  void ReportWritten(const char* path, std::uint32_t bytes) override;

 private:
  enum class Answer { kOk, kCancel, kFailed };

  // Runs `command`, whose dialog stands under the title of `dialog`.
  Answer Run(FileDialog dialog, const Command& command, char* output, std::size_t capacity,
             std::size_t& length);
  void SayFailed(FileDialog dialog, int status);
  static bool IsNameOfAFile(const char* name, bool forSaving);
  void SayUnusableName(FileDialog dialog);

  Tool tool_;
  const char* program_;
  Language language_;
  ProgramRunner run_;
};

// The tool for this session, looked up in PATH ("/usr/bin:/bin" when it is
// unset), as ChooseTool picks it.
struct FoundTool {
  Tool tool;
  char program[kPathCapacity];
};

// False when neither tool is installed.
bool FindTool(FoundTool& found);

// Says that the dialogs cannot be shown for want of a tool: in a desktop
// notification where notify-send is installed, else in a window of xmessage
// where that is, and always on standard error.
void TellNoTool(Language language);

// The system's connect, for DisplayAnswers (display.h).
bool ProbeDisplaySocket(const DisplaySocket& socket);

// Says that the desktop's display does not answer: in a notification where
// notify-send is installed (it speaks to the session's bus, not to the
// display), and always on standard error.
void TellNoDisplay(Language language);

// Runs zorep's prompts in a terminal window, for a desktop without zenity
// and kdialog: the first of x-terminal-emulator, konsole, gnome-terminal and
// xterm found in PATH runs this program with --terminal --hold and the
// saves `dropped` (`count` of them), and zorep waits for it.  False when no
// terminal could be started.
bool RunInTerminalWindow(const char* const* dropped, int count);

}  // namespace zorep::desktop
