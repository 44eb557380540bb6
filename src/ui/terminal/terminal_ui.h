// The dialogs and the message box as prompts on a terminal.
//
// Each prompt shows the dialog's title and either its proposal (the name it
// starts with) or its folder, then reads one line:
// - a non-empty line is a file name, understood as typed_name.h says: a
//   relative one is taken in the folder the dialog would show (the
//   proposal's folder when there is a proposal, else the dialog's folder,
//   else the working folder); the name handed back is always absolute;
// - an empty line accepts the proposal, or cancels when there is none;
// - the end of the input cancels, also in the middle of a line;
// - a line of more than 4095 bytes, or one holding a NUL byte, is refused
//   and the prompt asks again; a line that runs past 64 KiB is refused after
//   that many bytes, and the rest of it is the end of the input.
// Every name shown (a proposal, a folder, a chosen name) shows control
// bytes as escapes, so that a name from zorep.ini or a registry cannot
// command the terminal.
// The open prompt accepts only an existing file.  The save prompt asks
// before it accepts an existing file's name: "y" or "yes" replaces it,
// anything else brings the prompt back.  A question of the run reads the
// same way.  Answers are read from `in` (standard input) a byte at a time,
// so that nothing past an answer is taken from the stream.  Everything is
// written to `out` (standard error), in UTF-8 and in the user's language,
// so that standard output stays clean.
#pragma once

#include <cstddef>
#include <string_view>

#include "base/line_reader.h"
#include "platform/platform.h"
#include "run/user_interface.h"
#include "ui/terminal/terminal_words.h"

namespace zorep::terminal {

class TerminalUserInterface final : public UserInterface {
 public:
  TerminalUserInterface(platform::File in, platform::File out, Language language)
      : in_(in),
        input_({&in_, ReadByte}, kNoLimit, kLongestAnswer),
        out_(out),
        language_(language),
        words_(WordsOf(language)) {}

  bool ChooseFile(const DialogRequest& request) override;
  void Tell(const Notice& notice) override;
  bool Ask(Question question, const char* name) override;
  void ReportWritten(const char* path, std::uint32_t bytes) override;

  // Asks for Enter and waits for it (or for the end of the input): the last
  // thing a terminal window opened for the run alone shows.
  void Hold();

 private:
  enum class Answer { kLine, kEmpty, kTooLong, kHasNul, kEnd };

  Answer ReadAnswer(char* line, std::size_t capacity);
  bool AnswerYes();
  void Say(std::string_view text);
  // A blank line, then the title of `dialog` on a line of its own.
  void PrintTitle(FileDialog dialog);
  // `pattern` with `name` in place of its %s, every control byte in it shown
  // as an escape, and `bytes` in place of a %u.
  void PrintName(const char* pattern, const char* name, unsigned bytes = 0);

  static constexpr std::size_t kNoLimit = ~std::size_t{0};
  // No answer is read past this many bytes: an input that never ends a
  // line (/dev/zero) is refused as too long, and then ends.
  static constexpr std::size_t kLongestAnswer = std::size_t{64} * 1024;
  // One byte at a time, so that nothing is read past the answer.
  static std::size_t ReadByte(void* in, char* buffer, std::size_t capacity);

  platform::File in_;
  LineReader input_;
  platform::File out_;
  Language language_;
  const TerminalWords& words_;
};

}  // namespace zorep::terminal
