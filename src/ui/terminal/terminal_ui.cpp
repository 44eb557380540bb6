#include "ui/terminal/terminal_ui.h"

#include <cstdlib>
#include <cstring>

#include "base/path.h"
#include "base/text.h"
#include "ui/terminal/typed_name.h"
#include "ui/visible_name.h"

namespace zorep::terminal {

using ui::CauseOf;
using ui::DialogOf;
using ui::TextOf;
using ui::TitleOf;

void TerminalUserInterface::Tell(Message message, platform::FileError cause) {
  PrintTitle(DialogOf(message));
  std::fputs(TextOf(message, language_), out_);
  const char* const causeLine = CauseOf(cause, language_);
  if (causeLine != nullptr) {
    std::fputc('\n', out_);
    std::fputs(causeLine, out_);
  }
  std::fputc('\n', out_);
  std::fflush(out_);
}

bool TerminalUserInterface::Ask(Question question, const char*) {
  PrintTitle(DialogOf(question));
  std::fputs(TextOf(question, language_), out_);
  std::fputs(" [y/N]: ", out_);
  return AnswerYes();
}

void TerminalUserInterface::ReportWritten(const char* path, std::uint32_t bytes) {
  std::fputc('\n', out_);
  PrintName(words_.wrote, path, static_cast<unsigned>(bytes));
  std::fflush(out_);
}

void TerminalUserInterface::PrintName(const char* pattern, const char* name, unsigned bytes) {
  // Room for every byte of the longest name as a four-byte escape.
  static char visible[4 * kPathCapacity];
  TextBuilder text(visible);
  ui::AppendVisibleName(text, name);
  std::fprintf(out_, pattern, visible, bytes);
}

void TerminalUserInterface::PrintTitle(FileDialog dialog) {
  std::fputc('\n', out_);
  std::fputs(TitleOf(dialog, language_), out_);
  std::fputc('\n', out_);
}

bool TerminalUserInterface::ChooseFile(const DialogRequest& request) {
  const bool forSaving = request.dialog == FileDialog::kSaveReport;
  // The folder the dialog would show, where relative names are taken.
  char folder[kPathCapacity];
  const bool hasProposal = request.file[0] != '\0';
  if (!(hasProposal && FolderOf(request.file, folder, sizeof folder)) &&
      !(request.initialFolder != nullptr && request.initialFolder[0] != '\0' &&
        CopyText(folder, sizeof folder, request.initialFolder)) &&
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
  const TypedNameContext context = {folder, std::getenv("HOME"), platform::HasAttributes};
  for (;;) {
    std::fputs(hasProposal ? words_.askWithProposal : words_.askToCancel, out_);
    char line[kPathCapacity];
    Answer answer = ReadAnswer(line, sizeof line);
    if (answer == Answer::kHasNul) {
      std::fputs(words_.hasNul, out_);
      continue;
    }
    char chosen[kPathCapacity];
    TypedName typed = TypedName::kEmpty;
    if (answer == Answer::kLine) {
      typed = ResolveTypedName(line, context, chosen, capacity);
    }
    if (answer == Answer::kTooLong || typed == TypedName::kTooLong) {
      std::fputs(words_.tooLong, out_);
      continue;
    }
    if (answer == Answer::kEnd || (typed == TypedName::kEmpty && !hasProposal)) {
      std::fputc('\n', out_);
      return false;
    }
    if (typed == TypedName::kEmpty) {  // the proposal, taken as it is
      const TypedNameContext literal = {folder, nullptr, [](const char*) { return true; }};
      if (ResolveTypedName(request.file, literal, chosen, capacity) != TypedName::kName) {
        std::fputs(words_.tooLong, out_);
        continue;
      }
    }
    if (platform::IsFolder(chosen)) {
      PrintName(words_.isFolder, chosen);
      continue;
    }
    // The open dialog takes only an existing file; the save dialog asks
    // before it takes an existing file's name.
    if (!forSaving && !platform::HasAttributes(chosen)) {
      PrintName(words_.noSuchFile, chosen);
      continue;
    }
    if (forSaving && platform::HasAttributes(chosen)) {
      PrintName(words_.exists, chosen);
      std::fputs(words_.replace, out_);
      if (!AnswerYes()) {
        continue;
      }
    }
    CopyText(request.file, request.maxFile, chosen);
    return true;
  }
}

std::size_t TerminalUserInterface::ReadByte(void* in, char* buffer, std::size_t capacity) {
  const int c = capacity > 0 ? std::fgetc(static_cast<std::FILE*>(in)) : EOF;
  if (c == EOF) {
    return 0;
  }
  buffer[0] = static_cast<char>(c);
  return 1;
}

// One line of input, its LF (and a CR before it) removed.  A line longer
// than the buffer, or one that holds a NUL byte, is read to its end (or to
// kLongestAnswer bytes) and refused whole; the next line stays for the next
// answer.  Input that ends before a line does is the end.
TerminalUserInterface::Answer TerminalUserInterface::ReadAnswer(char* line, std::size_t capacity) {
  std::fflush(out_);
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

bool TerminalUserInterface::AnswerYes() {
  char line[64];
  Answer answer;
  while ((answer = ReadAnswer(line, sizeof line)) == Answer::kHasNul) {
    std::fputs(words_.hasNul, out_);
    std::fputs("[y/N]: ", out_);
  }
  return answer == Answer::kLine &&
         (EqualIgnoringAsciiCase(line, "y") || EqualIgnoringAsciiCase(line, "yes"));
}

}  // namespace zorep::terminal
