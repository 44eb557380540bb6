/*
 * Shows the file dialogs and the message box as prompts on a terminal. Choose works out a folder
 * for relative names and shows the title with the proposal or the folder. It then loops: it reads
 * an answer with ReadAnswer, resolves it with ResolveTypedName, and rejects folders, missing files
 * and replacements that are not confirmed. Only then does it write the name into the record's
 * `file` buffer. Titles, captions and messages go through PrintRunText, which looks up each line
 * with ShownLine. ShowMessage and the replace question both read their yes or no through
 * AnswerYes.
 */
#include "platform/posix/terminal_ui.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include "paths/text.h"
#include "paths/typed_name.h"

namespace zorep::platform {
namespace {

// stat follows symbolic links, so a link to a folder counts as a folder; a failing stat counts as
// not a folder.
bool IsFolder(const char* path) {
  struct stat status;
  return stat(path, &status) == 0 && S_ISDIR(status.st_mode);
}

// Empties the buffer first, so the copy replaces whatever it held; the result is whether
// AppendText accepted the text.
bool Copy(char* buffer, std::size_t capacity, const char* text) {
  std::size_t used = 0;
  buffer[0] = '\0';
  return AppendText(buffer, capacity, used, text);
}

}  // namespace

bool TerminalUserInterface::ChooseInputFile(const DialogRecord& record) {
  return Choose(record, false);
}

bool TerminalUserInterface::ChooseOutputFile(const DialogRecord& record) {
  return Choose(record, true);
}

int TerminalUserInterface::ShowMessage(const char* text, const char* caption, unsigned style) {
  // The low four bits of `style` pick the buttons. Only the yes/no set asks a question; every
  // other style just shows the text and returns kIdOk.
  const bool question = (style & 0xF) == kMbYesNo;
  std::fputc('\n', out_);
  PrintRunText(caption, "\n");
  // A question's " [y/N]: " follows the text's last line, so the answer is typed on that same
  // line.
  PrintRunText(text, question ? " [y/N]: " : "\n");
  if (question) {
    // Anything other than y or yes gives kIdNo, and so does the end of the input.
    return AnswerYes() ? kIdYes : kIdNo;
  }
  return kIdOk;
}

void TerminalUserInterface::ReportWritten(const char* path, std::uint32_t bytes) {
  std::fputc('\n', out_);
  std::fprintf(out_, words_.wrote, path, static_cast<unsigned>(bytes));
  std::fflush(out_);
}

bool TerminalUserInterface::Choose(const DialogRecord& record, bool forSaving) {
  // The folder the dialog would show, where relative names are taken.
  char folder[kPathCapacity];
  const bool hasProposal = record.file[0] != '\0';
  // Each source is tried only when the one before it fails: first the proposal's folder, then
  // `initialFolder`, then the working folder, and finally "/". For example, with an empty `file`
  // and a null `initialFolder`, the working folder is used.
  if (!(hasProposal && FolderOf(record.file, folder, sizeof folder)) &&
      !(record.initialFolder != nullptr && record.initialFolder[0] != '\0' &&
        Copy(folder, sizeof folder, record.initialFolder)) &&
      !ReadWorkingFolder(folder, sizeof folder)) {
    Copy(folder, sizeof folder, "/");
  }
  std::fputc('\n', out_);
  PrintRunText(record.title, "\n");
  if (hasProposal) {
    std::fprintf(out_, words_.proposed, record.file);
  } else {
    std::fprintf(out_, words_.folder, folder);
  }
  // Takes the smaller of the two sizes, so a resolved name fits both `chosen` and the record's own
  // buffer.
  const std::size_t capacity = record.maxFile < kPathCapacity ? record.maxFile : kPathCapacity;
  const TypedNameContext context = {folder, std::getenv("HOME"), HasAttributes};
  for (;;) {
    std::fputs(hasProposal ? words_.askWithProposal : words_.askToCancel, out_);
    char line[kPathCapacity];
    Answer answer = ReadAnswer(line, sizeof line);
    if (answer == Answer::kHasNul) {
      std::fputs(words_.hasNul, out_);
      continue;
    }
    char chosen[kPathCapacity];
    // `typed` stays kEmpty for every answer other than kLine, so the checks below see an empty
    // answer as an empty name.
    TypedName typed = TypedName::kEmpty;
    if (answer == Answer::kLine) {
      typed = ResolveTypedName(line, context, chosen, capacity);
    }
    // A line that ReadAnswer refused and a name that grew too long when resolved get the same
    // message.
    if (answer == Answer::kTooLong || typed == TypedName::kTooLong) {
      std::fputs(words_.tooLong, out_);
      continue;
    }
    // The end of the input always cancels, even when there is a proposal; an empty line cancels
    // only when there is none.
    if (answer == Answer::kEnd || (typed == TypedName::kEmpty && !hasProposal)) {
      std::fputc('\n', out_);
      return false;
    }
    if (typed == TypedName::kEmpty) {  // the proposal, taken as it is
      // The proposal is resolved with no home folder and with an existence test that accepts every
      // name. The folder, file and replace checks below still apply to it.
      const TypedNameContext literal = {folder, nullptr, [](const char*) { return true; }};
      if (ResolveTypedName(record.file, literal, chosen, capacity) != TypedName::kName) {
        std::fputs(words_.tooLong, out_);
        continue;
      }
    }
    if (IsFolder(chosen)) {
      std::fprintf(out_, words_.isFolder, chosen);
      continue;
    }
    // Only the open prompt, and only with the must-exist flag, insists that the file exists.
    if (!forSaving && (record.flags & kOfnFileMustExist) != 0 && !HasAttributes(chosen)) {
      std::fprintf(out_, words_.noSuchFile, chosen);
      continue;
    }
    if (forSaving && (record.flags & kOfnOverwritePrompt) != 0 && HasAttributes(chosen)) {
      std::fprintf(out_, words_.exists, chosen);
      std::fputs(words_.replace, out_);
      // Answering no goes back to the name prompt; it does not cancel the dialog.
      if (!AnswerYes()) {
        continue;
      }
    }
    // `chosen` fits `capacity`, which is at most `maxFile`.
    Copy(record.file, record.maxFile, chosen);
    return true;
  }
}

// One line of input, its LF (and a CR before it) removed.  A line longer
// than the buffer, or one that holds a NUL byte, is read to its end and
// refused whole; the next line stays for the next answer.
TerminalUserInterface::Answer TerminalUserInterface::ReadAnswer(char* line, std::size_t capacity) {
  // Flushes so that the prompt is visible before the read blocks.
  std::fflush(out_);
  std::size_t length = 0;
  bool tooLong = false;
  bool hasNul = false;
  // Tells a bare LF, which is an empty answer, apart from the end of the input; a last line with
  // no LF still counts as a line.
  bool any = false;
  for (int c; (c = std::fgetc(in_)) != EOF;) {
    any = true;
    if (c == '\n') {
      break;
    }
    // A NUL is not stored, but reading goes on to the LF, so the rest of that line is not taken as
    // the next answer.
    if (c == '\0') {
      hasNul = true;
    } else if (length + 1 < capacity) {
      line[length++] = static_cast<char>(c);
    } else {
      tooLong = true;
    }
  }
  if (!any) {
    return Answer::kEnd;
  }
  if (length > 0 && line[length - 1] == '\r') {
    --length;
  }
  line[length] = '\0';
  // A NUL outranks a line that is too long.
  if (hasNul) {
    return Answer::kHasNul;
  }
  if (tooLong) {
    return Answer::kTooLong;
  }
  return length == 0 ? Answer::kEmpty : Answer::kLine;
}

// An answer longer than 63 bytes comes back kTooLong and counts as no. After a NUL, only the short
// "[y/N]: " is asked again.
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

void TerminalUserInterface::PrintRunText(const char* text, const char* end) {
  // `end` follows only the last line; the lines before it each end with LF. For example, "A\nB"
  // with end "\n" prints A, an LF, B and then "\n".
  for (const char* line = text;;) {
    const char* lineEnd = std::strchr(line, '\n');
    const std::size_t length =
        lineEnd == nullptr ? std::strlen(line) : static_cast<std::size_t>(lineEnd - line);
    const char* shown = ShownLine(line, length, language_);
    if (shown != nullptr) {
      std::fputs(shown, out_);
    } else {
      // A text the table does not hold: its ASCII as it is, any other
      // character of code page 932 (one byte, or a lead byte and the next)
      // as "?".
      for (std::size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        const bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
        // A lead byte and the byte after it print as a single '?'. A lead byte in the last
        // position prints '?' on its own.
        if (lead && i + 1 < length) {
          ++i;
        }
        // Control bytes and DEL print as '?' as well.
        std::fputc(c >= 0x20 && c < 0x7F ? c : '?', out_);
      }
    }
    if (lineEnd == nullptr) {
      std::fputs(end, out_);
      return;
    }
    std::fputc('\n', out_);
    line = lineEnd + 1;
  }
}

}  // namespace zorep::platform
