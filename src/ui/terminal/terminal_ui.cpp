#include "ui/terminal/terminal_ui.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/path.h"
#include "base/text.h"
#include "ui/notice_text.h"
#include "ui/terminal/typed_name.h"
#include "ui/visible_name.h"

namespace zorep::terminal {

using ui::DialogOf;
using ui::TextOf;
using ui::TitleOf;

void TerminalUserInterface::Say(std::string_view text) {
  platform::WriteText(out_, text.data(), text.size());
}

void TerminalUserInterface::Tell(const Notice& notice) {
  PrintTitle(DialogOf(notice.message));
  // Two whole names, each a byte in four an escape, and the words.
  static char lines[8 * kPathCapacity + 1024];
  TextBuilder text(lines);
  if (HasText(notice.file)) {
    ui::AppendVisibleName(text, notice.file);
    text.Append('\n');
  }
  ui::AppendNoticeText(text, notice, language_);
  Say(text.Append('\n').View());
}

bool TerminalUserInterface::Ask(Question question, const char* name) {
  PrintTitle(DialogOf(question));
  if (HasText(name)) {
    PrintName("%s\n", name);
  }
  Say(TextOf(question, language_));
  Say(" [y/N]: ");
  return AnswerYes();
}

void TerminalUserInterface::ReportWritten(const char* path, std::uint32_t bytes) {
  Say("\n");
  PrintName(ui::WrotePatternOf(language_), path, static_cast<unsigned>(bytes));
  Say("\n");
}

void TerminalUserInterface::PrintName(const char* pattern, const char* name, unsigned bytes) {
  // Room for every byte of the longest name as a four-byte escape, and for
  // the words around it.
  static char visible[4 * kPathCapacity];
  static char line[4 * kPathCapacity + 256];
  TextBuilder text(visible);
  ui::AppendVisibleName(text, name);
  // A pattern that shows no size leaves `bytes` unread, which C allows.
  // cppcheck-suppress wrongPrintfScanfArgNum
  const int length = std::snprintf(line, sizeof line, pattern, visible, bytes);
  if (length > 0) {
    Say({line, static_cast<std::size_t>(length) < sizeof line ? static_cast<std::size_t>(length)
                                                              : sizeof line - 1});
  }
}

void TerminalUserInterface::PrintTitle(FileDialog dialog) {
  Say("\n");
  Say(TitleOf(dialog, language_));
  Say("\n");
}

bool TerminalUserInterface::ChooseFile(const DialogRequest& request) {
  const bool forSaving = request.dialog == FileDialog::kSaveReport;
  // The folder the dialog would show, where relative names are taken.
  char folder[kPathCapacity];
  const bool hasProposal = request.file[0] != '\0';
  if (!(hasProposal && FolderOf(request.file, folder, sizeof folder)) &&
      !(HasText(request.initialFolder) && CopyText(folder, sizeof folder, request.initialFolder)) &&
      !platform::ReadWorkingFolder(folder, sizeof folder)) {
    CopyText(folder, sizeof folder, "/");
  }
  PrintTitle(request.dialog);
  if (hasProposal) {
    PrintName(words_.proposed, request.file);
  } else {
    PrintName(words_.folder, folder);
  }
  const std::size_t capacity = request.maxFile < kPathCapacity ? request.maxFile : kPathCapacity;
  const TypedNameContext context = {folder, std::getenv("HOME"), platform::PathExists};
  for (;;) {
    Say(hasProposal ? words_.askWithProposal : words_.askToCancel);
    char line[kPathCapacity];
    Answer answer = ReadAnswer(line, sizeof line);
    if (answer == Answer::kHasNul) {
      Say(words_.hasNul);
      continue;
    }
    char chosen[kPathCapacity];
    TypedName typed = TypedName::kEmpty;
    if (answer == Answer::kLine) {
      typed = ResolveTypedName(line, context, chosen, capacity);
    }
    if (answer == Answer::kTooLong || typed == TypedName::kTooLong) {
      Say(words_.tooLong);
      continue;
    }
    if (answer == Answer::kEnd || (typed == TypedName::kEmpty && !hasProposal)) {
      Say("\n");
      return false;
    }
    if (typed == TypedName::kEmpty) {  // the proposal, taken as it is
      const TypedNameContext literal = {folder, nullptr, [](const char*) { return true; }};
      if (ResolveTypedName(request.file, literal, chosen, capacity) != TypedName::kName) {
        Say(words_.tooLong);
        continue;
      }
    }
    if (platform::IsFolder(chosen)) {
      PrintName(words_.isFolder, chosen);
      continue;
    }
    // The open dialog takes only an existing file; the save dialog asks
    // before it takes an existing file's name.
    if (!forSaving && !platform::PathExists(chosen)) {
      PrintName(words_.noSuchFile, chosen);
      continue;
    }
    if (forSaving && platform::PathExists(chosen)) {
      PrintName(words_.exists, chosen);
      Say(words_.replace);
      if (!AnswerYes()) {
        continue;
      }
    }
    CopyText(request.file, request.maxFile, chosen);
    return true;
  }
}

std::size_t TerminalUserInterface::ReadByte(void* in, char* buffer, std::size_t capacity) {
  return capacity > 0 ? platform::ReadBytes(*static_cast<platform::File*>(in), buffer, 1) : 0;
}

// One line of input, its LF (and a CR before it) removed.  A line longer
// than the buffer, or one that holds a NUL byte, is read to its end (or to
// kLongestAnswer bytes) and refused whole; the next line stays for the next
// answer.  Input that ends before a line does is the end.
TerminalUserInterface::Answer TerminalUserInterface::ReadAnswer(char* line, std::size_t capacity) {
  std::size_t length = 0;
  bool tooLong = false;
  if (!input_.Next(line, capacity, length, tooLong)) {
    return Answer::kEnd;
  }
  if (tooLong) {
    return Answer::kTooLong;
  }
  if (!input_.LineEnded()) {
    return Answer::kEnd;
  }
  if (std::memchr(line, '\0', length) != nullptr) {
    return Answer::kHasNul;
  }
  return length == 0 ? Answer::kEmpty : Answer::kLine;
}

void TerminalUserInterface::Hold() {
  Say("\n");
  Say(words_.hold);
  char line[64];
  while (ReadAnswer(line, sizeof line) == Answer::kHasNul) {
  }
}

bool TerminalUserInterface::AnswerYes() {
  char line[64];
  Answer answer;
  while ((answer = ReadAnswer(line, sizeof line)) == Answer::kHasNul) {
    Say(words_.hasNul);
    Say("[y/N]: ");
  }
  return answer == Answer::kLine &&
         (EqualIgnoringAsciiCase(line, "y") || EqualIgnoringAsciiCase(line, "yes"));
}

}  // namespace zorep::terminal
