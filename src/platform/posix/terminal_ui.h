// The dialogs and the message box as prompts on a terminal.
//
// Each prompt shows the dialog's title and either its proposal (the name it
// starts with) or its folder, then reads one line:
// - a non-empty line is a file name, relative ones taken relative to the
//   dialog's folder (the working folder when it has none); the name handed
//   back is always absolute;
// - an empty line accepts the proposal, or cancels when there is none;
// - the end of the input cancels.
// The open prompt accepts only an existing file.  The save prompt asks
// before it accepts an existing file's name: "y" or "yes" replaces it,
// anything else asks for a name again.  Everything is written to `out` (the
// standard error stream), in UTF-8, so that standard output stays clean.
#pragma once

#include <cstdio>

#include "platform/platform.h"

namespace zorep::platform {

class TerminalUserInterface final : public UserInterface {
 public:
  TerminalUserInterface(std::FILE* in, std::FILE* out) : in_(in), out_(out) {}

  bool ChooseInputFile(const DialogRecord& record) override;
  bool ChooseOutputFile(const DialogRecord& record) override;
  int ShowMessage(const char* text, const char* caption, unsigned style) override;
  void ReportWritten(const char* path, std::uint32_t bytes) override;

 private:
  enum class Answer { kLine, kEmpty, kTooLong, kEnd };

  bool Choose(const DialogRecord& record, bool forSaving);
  Answer ReadAnswer(char* line, std::size_t capacity);
  bool AnswerYes();
  void PrintCp932(const char* text);

  std::FILE* in_;
  std::FILE* out_;
};

}  // namespace zorep::platform
