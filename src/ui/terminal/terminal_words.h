// What the terminal front end says, in the user's language (UTF-8):
// its prompts, and the run's dialogs, messages, questions and causes.
#pragma once

#include "platform/platform.h"
#include "run/user_interface.h"
#include "ui/language.h"

namespace zorep::terminal {

using ui::Language;

// The terminal's own words.  Texts with %s take a path; `wrote` also the
// size.
struct TerminalWords {
  const char* proposed;         // "Proposed: %s\n"
  const char* folder;           // "Folder: %s\n"
  const char* askWithProposal;  // the prompt when Enter takes the proposal
  const char* askToCancel;      // the prompt when Enter cancels
  const char* tooLong;
  const char* hasNul;
  const char* isFolder;
  const char* noSuchFile;
  const char* exists;   // "%s already exists.\n", then `replace`
  const char* replace;  // the question that ends both replace questions
  const char* wrote;
};

const TerminalWords& WordsOf(Language language);

// The dialog's title.
const char* TitleOf(FileDialog dialog, Language language);
// The message's text (lines separated by LF), and the dialog whose title
// stands above it.
const char* TextOf(Message message, Language language);
FileDialog DialogOf(Message message);
const char* TextOf(Question question, Language language);
FileDialog DialogOf(Question question);
// The line that names a cause; null where there is none to name.
const char* CauseOf(platform::FileError cause, Language language);

}  // namespace zorep::terminal
