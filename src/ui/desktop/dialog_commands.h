// The desktop's dialogs as the command lines of the programs that show
// them: zenity (GTK) and kdialog (KDE).  Plain functions that build argument
// vectors and run nothing, so that each vector is checked by a test.
//
// zenity and kdialog both end with status 0 for OK (a name chosen, Yes) and
// 1 for Cancel (or No), and write a chosen name on one line of their
// standard output.  Their save choosers ask before they take the name of an
// existing file.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string_view>

#include "base/path.h"
#include "platform/platform.h"
#include "run/user_interface.h"
#include "ui/language.h"

namespace zorep::desktop {

using ui::Language;

enum class Tool { kZenity, kKdialog };

// An argument vector whose texts live in the object itself.
class Command {
 public:
  static constexpr std::size_t kMostArguments = 16;
  // Room for the longest text of a box (two whole names shown with their
  // escapes, and the words) and the program's path besides.
  static constexpr std::size_t kTextCapacity = 10 * kPathCapacity;

  Command() = default;
  Command(const Command&) = delete;
  Command& operator=(const Command&) = delete;

  // Adds one argument made of `parts`, joined without anything between.
  Command& Add(std::initializer_list<std::string_view> parts);

  // The arguments, ended by a null pointer.
  [[nodiscard]] const char* const* Arguments() const { return arguments_; }
  [[nodiscard]] std::size_t Count() const { return count_; }
  // False once an argument did not fit: the command is then not to be run.
  [[nodiscard]] bool Fits() const { return fits_; }

 private:
  char text_[kTextCapacity] = {};
  std::size_t used_ = 0;
  const char* arguments_[kMostArguments + 1] = {};
  std::size_t count_ = 0;
  bool fits_ = true;
};

// The file chooser of `dialog`, started from `proposal` (the name it
// offers; empty for none) or else from `folder` (empty or null for none),
// with the dialog's title and filters.  `program` is the tool's path.
void ChooserCommand(Tool tool, const char* program, FileDialog dialog, const char* proposal,
                    const char* folder, Language language, Command& command);

// A message box: the message under its dialog's title, below the name of
// the file it is about, with the line that names the cause and the line
// that names a kept file where there are such.  A warning for a file that is
// no save, an error for a file that failed.
void MessageCommand(Tool tool, const char* program, const Notice& notice, Language language,
                    Command& command);

// A box that says `text` under `title`, as an error.
void ErrorCommand(Tool tool, const char* program, const char* title, const char* text,
                  Command& command);

// A box that says `text` under `title`, as information.
void InformationCommand(Tool tool, const char* program, const char* title, const char* text,
                        Command& command);

// A question with Yes and No about the file `name`, under its dialog's
// title, the name above the question; No is the default answer.
void QuestionCommand(Tool tool, const char* program, Question question, const char* name,
                     Language language, Command& command);

// A desktop notification by notify-send at `program`, from zorep, saying
// `text`.
void NoticeCommand(const char* program, const char* text, Command& command);

// A terminal emulator, and how it is told the program to run in its window
// and to wait for it.
struct TerminalProgram {
  const char* name;
  const char* options[2];  // before the program (null where fewer)
};

// The terminal emulators that run zorep's prompts where no dialog program
// is installed, most trusted first: the system's choice, KDE's, GNOME's,
// and xterm.
inline constexpr TerminalProgram kTerminalPrograms[] = {
    {"x-terminal-emulator", {"-e", nullptr}},
    {"konsole", {"--nofork", "-e"}},
    {"gnome-terminal", {"--wait", "--"}},
    {"xterm", {"-e", nullptr}},
};

// `terminal` at `program` running zorep (`self`) with --terminal --hold and
// the `count` names of `dropped`.
void TerminalCommand(const TerminalProgram& terminal, const char* program, const char* self,
                     const char* const* dropped, int count, Command& command);

// The tool for this desktop: kdialog in a KDE session (KDE_FULL_SESSION is
// "true", or XDG_CURRENT_DESKTOP names KDE) when it is installed, zenity
// elsewhere, and whichever is installed when the other is not.  False when
// neither is.
bool ChooseTool(const char* kdeFullSession, const char* currentDesktop, bool hasZenity,
                bool hasKdialog, Tool& tool);

// The first file `name` in the folders of `searchPath` (a PATH value:
// folders separated by ':') that `isExecutable` takes, into `found`.  Empty
// entries, and folders that are not absolute, are passed over: a program is
// never taken from the working folder.  False when there is none, or when
// its path does not fit in `capacity` bytes.
bool FindProgram(const char* name, const char* searchPath, bool (*isExecutable)(const char* path),
                 char* found, std::size_t capacity);

}  // namespace zorep::desktop
