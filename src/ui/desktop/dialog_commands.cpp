#include "ui/desktop/dialog_commands.h"

#include <algorithm>
#include <cstring>

#include "base/path.h"
#include "base/text.h"
#include "ui/notice_text.h"
#include "ui/rows.h"
#include "ui/words.h"

namespace zorep::desktop {
namespace {

using ui::IndexOf;

// How each tool marks a box: a warning for a file that is no save, an
// error for a file that failed.
struct BoxRow {
  // cppcheck-suppress unusedStructMember ; EveryRowInPlace reads it
  Message id;
  const char* text;  // zenity's option
  const char* kdialog;
};

constexpr BoxRow kWarning = {Message::kCount, "--warning", "--sorry"};
constexpr BoxRow kError = {Message::kCount, "--error", "--error"};
constexpr BoxRow kInformation = {Message::kCount, "--info", "--msgbox"};

constexpr BoxRow kBoxes[] = {
    {Message::kNotSaveFile, kWarning.text, kWarning.kdialog},
    {Message::kCannotOpenSave, kError.text, kError.kdialog},
    {Message::kCannotCreate, kError.text, kError.kdialog},
    {Message::kWriteFailed, kError.text, kError.kdialog},
    {Message::kWriteFailedLeftover, kError.text, kError.kdialog},
    {Message::kWrittenUnconfirmed, kError.text, kError.kdialog},
    {Message::kOutputFailed, kError.text, kError.kdialog},
    {Message::kReportIsTheSave, kWarning.text, kWarning.kdialog},
    {Message::kReportIsASave, kWarning.text, kWarning.kdialog},
    {Message::kWriteFailedIncomplete, kError.text, kError.kdialog},
    {Message::kCopyKept, kWarning.text, kWarning.kdialog},
};
static_assert(ui::EveryRowInPlace(kBoxes));

// Where a chooser starts: the proposal, or else the folder, written with a
// separator at its end so that both tools take it as a folder; empty for
// neither.
struct Start {
  std::string_view path;
  std::string_view separator;
};

Start StartOf(const char* proposal, const char* folder) {
  if (HasText(proposal)) {
    return {proposal, ""};
  }
  if (HasText(folder)) {
    const std::size_t length = std::strlen(folder);
    return {folder, folder[length - 1] == '/' ? "" : "/"};
  }
  return {"", ""};
}

// kdialog takes a filter in Qt's form, "Text files (*.txt)": the list's
// words with the pattern in brackets.  The words lose the bracketed pattern
// they end with, which is the Windows program's ("*.*") and not the one that
// takes every name here ("*").
std::string_view WordsBeforePattern(const char* text) {
  const std::string_view words(text);
  const std::size_t bracket = words.rfind(" (");
  return words.ends_with(')') && bracket != std::string_view::npos
             ? std::string_view(words.data(), bracket)
             : words;
}

void BoxCommand(Tool tool, const char* program, const BoxRow& box, const char* title,
                std::string_view text, Command& command) {
  if (tool == Tool::kZenity) {
    command.Add({program})
        .Add({box.text})
        .Add({"--title=", title})
        .Add({"--no-markup"})
        .Add({"--text=", text});
  } else {
    command.Add({program}).Add({"--title"}).Add({title}).Add({box.kdialog}).Add({text});
  }
}

// The longest text of a box: two whole names, each byte of them an escape
// at worst, and the words.
using BoxText = char[8 * kPathCapacity + 1024];

}  // namespace

Command& Command::Add(std::initializer_list<std::string_view> parts) {
  if (!fits_ || count_ == kMostArguments) {
    fits_ = false;
    return *this;
  }
  const std::size_t start = used_;
  // Each part, and then the terminator alone (for an argument of no parts).
  fits_ = std::all_of(parts.begin(), parts.end(),
                      [&](std::string_view part) {
                        return AppendBytes(text_, kTextCapacity, used_, part.data(), part.size());
                      }) &&
          AppendBytes(text_, kTextCapacity, used_, "", 0);
  if (!fits_) {
    return *this;
  }
  ++used_;  // past the argument's terminator
  arguments_[count_++] = text_ + start;
  return *this;
}

void ChooserCommand(Tool tool, const char* program, FileDialog dialog, const char* proposal,
                    const char* folder, Language language, Command& command) {
  const bool forSaving = dialog == FileDialog::kSaveReport;
  const char* const title = ui::TitleOf(dialog, language);
  const Start start = StartOf(proposal, folder);
  if (tool == Tool::kZenity) {
    command.Add({program}).Add({"--file-selection"});
    if (forSaving) {
      command.Add({"--save"}).Add({"--confirm-overwrite"});
    }
    command.Add({"--title=", title});
    if (!start.path.empty()) {
      command.Add({"--filename=", start.path, start.separator});
    }
    for (const ui::FileFilter& filter : ui::FiltersOf(dialog)) {
      command.Add({"--file-filter=", ui::TextOf(filter, language), " | ", filter.glob});
    }
    return;
  }
  command.Add({program})
      .Add({"--title"})
      .Add({title})
      .Add({forSaving ? "--getsavefilename" : "--getopenfilename"})
      .Add({start.path.empty() ? "." : start.path, start.separator});
  // The filters, one a line (the tables' few fit with room to spare).
  char filters[512];
  TextBuilder text(filters);
  for (const ui::FileFilter& filter : ui::FiltersOf(dialog)) {
    text.Append(text.Length() == 0 ? "" : "\n")
        .Append(WordsBeforePattern(ui::TextOf(filter, language)))
        .Append(" (")
        .Append(filter.glob)
        .Append(")");
  }
  command.Add({text.View()});
}

void MessageCommand(Tool tool, const char* program, const Notice& notice, Language language,
                    Command& command) {
  static BoxText box;
  TextBuilder text(box);
  ui::AppendFileAbove(text, notice.file);
  ui::AppendNoticeText(text, notice, language);
  BoxCommand(tool, program, kBoxes[IndexOf(notice.message)],
             ui::TitleOf(ui::DialogOf(notice.message), language), text.View(), command);
}

void ErrorCommand(Tool tool, const char* program, const char* title, const char* text,
                  Command& command) {
  BoxCommand(tool, program, kError, title, text, command);
}

void InformationCommand(Tool tool, const char* program, const char* title, const char* text,
                        Command& command) {
  BoxCommand(tool, program, kInformation, title, text, command);
}

void QuestionCommand(Tool tool, const char* program, Question question, const char* name,
                     Language language, Command& command) {
  const char* const title = ui::TitleOf(ui::DialogOf(question), language);
  static BoxText box;
  TextBuilder text(box);
  ui::AppendFileAbove(text, name);
  text.Append(ui::TextOf(question, language));
  // No is the answer that Enter gives: replacing a file is never the
  // answer by default.  (kdialog's warning question has No as its default.)
  if (tool == Tool::kZenity) {
    command.Add({program})
        .Add({"--question"})
        .Add({"--default-cancel"})
        .Add({"--title=", title})
        .Add({"--no-markup"})
        .Add({"--text=", text.View()});
  } else {
    command.Add({program}).Add({"--title"}).Add({title}).Add({"--warningyesno"}).Add({text.View()});
  }
}

void NoticeCommand(const char* program, const char* text, Command& command) {
  command.Add({program}).Add({"--app-name=zorep"}).Add({"--icon=zorep"}).Add({"zorep"}).Add({text});
}

void TerminalCommand(const TerminalProgram& terminal, const char* program, const char* self,
                     const char* const* dropped, int count, Command& command) {
  command.Add({program});
  for (const char* option : terminal.options) {
    if (option != nullptr) {
      command.Add({option});
    }
  }
  command.Add({self}).Add({"--terminal"}).Add({"--hold"});
  if (count > 0) {
    command.Add({"--"});
  }
  for (int i = 0; i < count; ++i) {
    command.Add({dropped[i]});
  }
}

bool ChooseTool(const char* kdeFullSession, const char* currentDesktop, bool hasZenity,
                bool hasKdialog, Tool& tool) {
  const bool kde = (kdeFullSession != nullptr && std::strcmp(kdeFullSession, "true") == 0) ||
                   (currentDesktop != nullptr && std::strstr(currentDesktop, "KDE") != nullptr);
  if (hasKdialog && (kde || !hasZenity)) {
    tool = Tool::kKdialog;
    return true;
  }
  tool = Tool::kZenity;
  return hasZenity;
}

bool FindProgram(const char* name, const char* searchPath, bool (*isExecutable)(const char* path),
                 char* found, std::size_t capacity) {
  if (capacity > 0) {
    found[0] = '\0';
  }
  for (const char* entry = searchPath == nullptr ? "" : searchPath;;) {
    const char* const end = std::strchr(entry, ':');
    const std::size_t length =
        end == nullptr ? std::strlen(entry) : static_cast<std::size_t>(end - entry);
    if (length > 0 && entry[0] == '/') {
      TextBuilder path(found, capacity);
      AppendPathName(path.Append(entry, length), name, '/');
      if (path.Fits() && isExecutable(found)) {
        return true;
      }
    }
    if (end == nullptr) {
      break;
    }
    entry = end + 1;
  }
  if (capacity > 0) {
    found[0] = '\0';
  }
  return false;
}

}  // namespace zorep::desktop
