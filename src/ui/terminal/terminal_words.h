// What the terminal's prompts say, in the user's language (UTF-8).  The
// run's own dialogs, messages, questions and causes are in ui/words.h.
#pragma once

#include "ui/language.h"
#include "ui/words.h"

namespace zorep::terminal {

using ui::Language;

// The terminal's own words.  Texts with %s take a path.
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
  const char* hold;     // asks for Enter before zorep ends
};

const TerminalWords& WordsOf(Language language);

}  // namespace zorep::terminal
