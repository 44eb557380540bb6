// What the terminal prompts say, in the user's language: Japanese when the
// locale is Japanese, English otherwise.  The run's own texts come in code
// page 932; the terminal shows each line of them from a built-in table, so
// that no converter is needed at run time.
#pragma once

#include <cstddef>

namespace zorep::platform {

enum class Language { kEnglish, kJapanese };

// The language of the locale that the first non-empty one of LC_ALL,
// LC_MESSAGES and LANG names (null for an unset variable): Japanese for any
// locale whose name starts with "ja", English for every other and for none.
Language LanguageOf(const char* lcAll, const char* lcMessages, const char* lang);

// The line of `length` bytes at `line`, one line of a code page 932 text of
// the run, as the terminal shows it in `language` (UTF-8); null when the
// table does not hold it.
const char* ShownLine(const char* line, std::size_t length, Language language);

// The terminal's own words.  Texts with %s take a path; kWrote also the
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

}  // namespace zorep::platform
