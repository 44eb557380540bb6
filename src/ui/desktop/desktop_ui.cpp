#include "ui/desktop/desktop_ui.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/text.h"
#include "ui/desktop/desktop_words.h"
#include "ui/error_line.h"
#include "ui/visible_name.h"
#include "ui/words.h"

namespace zorep::desktop {
namespace {

const char* SearchPath() {
  const char* const path = std::getenv("PATH");
  return path != nullptr ? path : "/usr/bin:/bin";
}

void SayOnStandardError(const char* text) {
  ui::ErrorLine().Append(text).Show();
}

}  // namespace

bool DesktopUserInterface::ChooseFile(const DialogRequest& request) {
  for (;;) {
    Command command;
    ChooserCommand(tool_, program_, request.dialog, request.file, request.initialFolder, language_,
                   command);
    // A whole path, the line end after it and the terminator.
    char chosen[kPathCapacity + 1];
    std::size_t length = 0;
    if (Run(request.dialog, command, chosen, sizeof chosen, length) != Answer::kOk) {
      return false;
    }
    const bool tooLong = length >= sizeof chosen;
    if (!tooLong && length > 0 && chosen[length - 1] == '\n') {
      chosen[--length] = '\0';
    }
    if (!tooLong && (length == 0 || std::memchr(chosen, '\0', length) != nullptr)) {
      return false;  // no name at all: nothing was chosen
    }
    if (tooLong) {  // a name that does not fit is never cut: the caller gets an empty one
      std::memset(request.file, 0, request.maxFile);
      return true;
    }
    if (!IsNameOfAFile(chosen, request.dialog == FileDialog::kSaveReport)) {
      SayUnusableName(request.dialog);
      continue;
    }
    if (!CopyText(request.file, request.maxFile, chosen)) {
      std::memset(request.file, 0, request.maxFile);
    }
    return true;
  }
}

// The tool writes the chosen name as UTF-8, and a name that has no UTF-8
// form comes out as something else ("(null)" from zenity): only an absolute
// name that exists, or for the report one whose folder exists, is the name
// of the file chosen.
bool DesktopUserInterface::IsNameOfAFile(const char* name, bool forSaving) {
  if (name[0] != '/') {
    return false;
  }
  if (!forSaving) {
    return platform::PathExists(name);
  }
  char folder[kPathCapacity];
  return FolderOf(name, folder, sizeof folder) && platform::IsFolder(folder);
}

void DesktopUserInterface::SayUnusableName(FileDialog dialog) {
  Command command;
  ErrorCommand(tool_, program_, ui::TitleOf(dialog, language_), WordsOf(language_).unusableName,
               command);
  char output[64];
  std::size_t length;
  Run(dialog, command, output, sizeof output, length);
}

void DesktopUserInterface::Tell(const Notice& notice) {
  Command command;
  MessageCommand(tool_, program_, notice, language_, command);
  char output[64];
  std::size_t length;
  Run(ui::DialogOf(notice.message), command, output, sizeof output, length);
}

bool DesktopUserInterface::Ask(Question question, const char* name) {
  Command command;
  QuestionCommand(tool_, program_, question, name, language_, command);
  char output[64];
  std::size_t length;
  return Run(ui::DialogOf(question), command, output, sizeof output, length) == Answer::kOk;
}

void DesktopUserInterface::ReportWritten(const char* path, std::uint32_t bytes) {
  // A player who started zorep from a menu sees nothing else of the run:
  // one box says where the report went.
  static char visible[4 * kPathCapacity];
  static char text[4 * kPathCapacity + 256];
  TextBuilder name(visible);
  ui::AppendVisibleName(name, path);
  std::snprintf(text, sizeof text, ui::WrotePatternOf(language_), visible,
                static_cast<unsigned>(bytes));
  Command command;
  InformationCommand(tool_, program_, ui::TitleOf(FileDialog::kSaveReport, language_), text,
                     command);
  char output[64];
  std::size_t length;
  Run(FileDialog::kSaveReport, command, output, sizeof output, length);
}

DesktopUserInterface::Answer DesktopUserInterface::Run(FileDialog dialog, const Command& command,
                                                       char* output, std::size_t capacity,
                                                       std::size_t& length) {
  int status = -1;
  length = 0;
  if (command.Fits() && run_(command.Arguments(), output, capacity, length, status) &&
      (status == 0 || status == 1)) {
    return status == 0 ? Answer::kOk : Answer::kCancel;
  }
  SayFailed(dialog, status);
  return Answer::kFailed;
}

void DesktopUserInterface::SayFailed(FileDialog dialog, int status) {
  const char* const name = tool_ == Tool::kZenity ? "zenity" : "kdialog";
  char text[256];
  std::snprintf(text, sizeof text, WordsOf(language_).toolFailed, name, status);
  SayOnStandardError(text);
  // Once, and whatever comes of it: the tool that just failed may fail again.
  Command command;
  ErrorCommand(tool_, program_, ui::TitleOf(dialog, language_), text, command);
  if (command.Fits()) {
    char output[64];
    std::size_t length;
    int ignored;
    run_(command.Arguments(), output, sizeof output, length, ignored);
  }
}

bool FindTool(FoundTool& found) {
  const char* const path = SearchPath();
  char zenity[kPathCapacity];
  char kdialog[kPathCapacity];
  const bool hasZenity =
      FindProgram("zenity", path, platform::IsExecutableFile, zenity, sizeof zenity);
  const bool hasKdialog =
      FindProgram("kdialog", path, platform::IsExecutableFile, kdialog, sizeof kdialog);
  if (!ChooseTool(std::getenv("KDE_FULL_SESSION"), std::getenv("XDG_CURRENT_DESKTOP"), hasZenity,
                  hasKdialog, found.tool)) {
    return false;
  }
  return CopyText(found.program, sizeof found.program,
                  found.tool == Tool::kZenity ? zenity : kdialog);
}

namespace {

void RunQuietly(const Command& command) {
  if (command.Fits()) {
    char output[64];
    std::size_t length;
    int status;
    platform::RunProgram(command.Arguments(), output, sizeof output, length, status);
  }
}

// In a notification where notify-send is installed; else, where the
// display can show a window, in xmessage's (in English: it draws with the
// display's old fonts, which have no Japanese).  True when either ran.
bool Notify(const char* text, const char* english, bool displayAnswers) {
  char program[kPathCapacity];
  Command command;
  if (FindProgram("notify-send", SearchPath(), platform::IsExecutableFile, program,
                  sizeof program)) {
    NoticeCommand(program, text, command);
  } else if (displayAnswers && FindProgram("xmessage", SearchPath(), platform::IsExecutableFile,
                                           program, sizeof program)) {
    command.Add({program}).Add({"-center"}).Add({english});
  } else {
    return false;
  }
  RunQuietly(command);
  return true;
}

}  // namespace

void TellNoTool(Language language) {
  const char* const text = WordsOf(language).noTool;
  SayOnStandardError(text);
  Notify(text, WordsOf(Language::kEnglish).noTool, true);
}

bool ProbeDisplaySocket(const DisplaySocket& socket) {
  switch (socket.kind) {
    case DisplaySocket::Kind::kLocal:
      return platform::LocalSocketAnswers(socket.path, false);
    case DisplaySocket::Kind::kAbstract:
      return platform::LocalSocketAnswers(socket.path, true);
    case DisplaySocket::Kind::kHost:
      return platform::HostAnswers(socket.path, socket.port);
    case DisplaySocket::Kind::kNone:
      break;
  }
  return false;
}

void TellNoDisplay(Language language) {
  const char* const text = WordsOf(language).noDisplay;
  SayOnStandardError(text);
  Notify(text, WordsOf(Language::kEnglish).noDisplay, false);
}

bool RunInTerminalWindow(const char* const* dropped, int count) {
  char self[kPathCapacity];
  if (!platform::ReadOwnProgram(self, sizeof self)) {
    return false;
  }
  const char* const path = SearchPath();
  for (const TerminalProgram& terminal : kTerminalPrograms) {
    char program[kPathCapacity];
    if (!FindProgram(terminal.name, path, platform::IsExecutableFile, program, sizeof program)) {
      continue;
    }
    Command command;
    TerminalCommand(terminal, program, self, dropped, count, command);
    char output[64];
    std::size_t length;
    int status;
    if (command.Fits() &&
        platform::RunProgram(command.Arguments(), output, sizeof output, length, status)) {
      return true;
    }
  }
  return false;
}

}  // namespace zorep::desktop
