#include "platform/posix/terminal_ui.h"

#include <sys/stat.h>

#include <cstring>

namespace zorep::platform {
namespace {

bool Copy(char* buffer, std::size_t capacity, const char* first, const char* second) {
  const std::size_t firstLength = std::strlen(first);
  const std::size_t secondLength = std::strlen(second);
  if (firstLength + secondLength + 1 > capacity) {
    return false;
  }
  std::memcpy(buffer, first, firstLength);
  std::memcpy(buffer + firstLength, second, secondLength + 1);
  return true;
}

// `name` as an absolute path: relative names are taken relative to `folder`.
bool MakeAbsolute(const char* folder, const char* name, char* buffer, std::size_t capacity) {
  if (name[0] == '/') {
    return Copy(buffer, capacity, name, "");
  }
  char withSeparator[kPathCapacity];
  const std::size_t length = std::strlen(folder);
  const char* separator = (length > 0 && folder[length - 1] == '/') ? "" : "/";
  return Copy(withSeparator, sizeof withSeparator, folder, separator) &&
         Copy(buffer, capacity, withSeparator, name);
}

bool IsFolder(const char* path) {
  struct stat status;
  return stat(path, &status) == 0 && S_ISDIR(status.st_mode);
}

bool IsEqualIgnoringCase(const char* text, const char* lower) {
  for (; *lower != '\0'; ++text, ++lower) {
    const char c = (*text >= 'A' && *text <= 'Z') ? static_cast<char>(*text + 32) : *text;
    if (c != *lower) {
      return false;
    }
  }
  return *text == '\0';
}

}  // namespace

bool TerminalUserInterface::ChooseInputFile(const DialogRecord& record) {
  return Choose(record, false);
}

bool TerminalUserInterface::ChooseOutputFile(const DialogRecord& record) {
  return Choose(record, true);
}

int TerminalUserInterface::ShowMessage(const char* text, const char* caption, unsigned style) {
  std::fputc('\n', out_);
  PrintCp932(caption);
  std::fputs(": ", out_);
  PrintCp932(text);
  std::fputc('\n', out_);
  if ((style & 0xF) == kMbYesNo) {
    std::fputs("[y/N]: ", out_);
    return AnswerYes() ? kIdYes : kIdNo;
  }
  return kIdOk;
}

void TerminalUserInterface::ReportWritten(const char* path, std::uint32_t bytes) {
  std::fprintf(out_, "\nWrote %s (%u bytes).\n", path, static_cast<unsigned>(bytes));
}

bool TerminalUserInterface::Choose(const DialogRecord& record, bool forSaving) {
  char folder[kPathCapacity];
  if (record.initialFolder != nullptr && record.initialFolder[0] != '\0') {
    Copy(folder, sizeof folder, record.initialFolder, "");
  } else if (!ReadWorkingFolder(folder, sizeof folder)) {
    Copy(folder, sizeof folder, "/", "");
  }
  const bool hasProposal = record.file[0] != '\0';
  std::fputc('\n', out_);
  PrintCp932(record.title);
  std::fputc('\n', out_);
  if (hasProposal) {
    std::fprintf(out_, "Proposed: %s\n", record.file);
  } else {
    std::fprintf(out_, "Folder: %s\n", folder);
  }
  for (;;) {
    std::fputs(hasProposal ? "File name (empty: proposed): " : "File name (empty: cancel): ", out_);
    char line[kPathCapacity];
    const Answer answer = ReadAnswer(line, sizeof line);
    if (answer == Answer::kEnd || (answer == Answer::kEmpty && !hasProposal)) {
      std::fputc('\n', out_);
      return false;
    }
    char chosen[kPathCapacity];
    if (answer == Answer::kTooLong ||
        !MakeAbsolute(folder, answer == Answer::kEmpty ? record.file : line, chosen,
                      record.maxFile < sizeof chosen ? record.maxFile : sizeof chosen)) {
      std::fputs("The name is too long.\n", out_);
      continue;
    }
    if (IsFolder(chosen)) {
      std::fprintf(out_, "%s is a folder; give a file name.\n", chosen);
      continue;
    }
    if (!forSaving && (record.flags & kOfnFileMustExist) != 0 && !HasAttributes(chosen)) {
      std::fprintf(out_, "%s: no such file.\n", chosen);
      continue;
    }
    if (forSaving && (record.flags & kOfnOverwritePrompt) != 0 && HasAttributes(chosen)) {
      std::fprintf(out_, "%s already exists. Replace it? [y/N]: ", chosen);
      if (!AnswerYes()) {
        continue;
      }
    }
    Copy(record.file, record.maxFile, chosen, "");
    return true;
  }
}

TerminalUserInterface::Answer TerminalUserInterface::ReadAnswer(char* line, std::size_t capacity) {
  std::fflush(out_);
  if (std::fgets(line, static_cast<int>(capacity), in_) == nullptr) {
    return Answer::kEnd;
  }
  std::size_t length = std::strlen(line);
  const bool complete = length > 0 && line[length - 1] == '\n';
  if (!complete && !std::feof(in_)) {
    // Longer than any name can be: drop the rest of the line.
    int c;
    do {
      c = std::fgetc(in_);
    } while (c != '\n' && c != EOF);
    return Answer::kTooLong;
  }
  while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r')) {
    line[--length] = '\0';
  }
  return length == 0 ? Answer::kEmpty : Answer::kLine;
}

bool TerminalUserInterface::AnswerYes() {
  char line[64];
  return ReadAnswer(line, sizeof line) == Answer::kLine &&
         (IsEqualIgnoringCase(line, "y") || IsEqualIgnoringCase(line, "yes"));
}

void TerminalUserInterface::PrintCp932(const char* text) {
  char utf8[1024];
  Cp932ToUtf8(text, std::strlen(text), utf8, sizeof utf8);
  std::fputs(utf8, out_);
}

}  // namespace zorep::platform
