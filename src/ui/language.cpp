/*
 * Maps a locale name to one of two languages, using the name the platform reports when there is
 * one and the POSIX locale variables otherwise.
 */
#include "ui/language.h"

#include <cstdlib>

#include "base/text.h"
#include "platform/platform.h"

namespace zorep::ui {

Language LanguageOf(const char* lcAll, const char* lcMessages, const char* lang) {
  // An empty variable counts as unset, so LC_ALL="" falls through to LC_MESSAGES.
  return LanguageNamed(HasText(lcAll) ? lcAll : HasText(lcMessages) ? lcMessages : lang);
}

// name[1] is read only after name[0] is 'j', so "j" stops at its terminator and gives English.
Language LanguageNamed(const char* name) {
  return name != nullptr && name[0] == 'j' && name[1] == 'a' ? Language::kJapanese
                                                             : Language::kEnglish;
}

Language UserLanguage() {
  const char* const system = platform::UserLanguageName();
  return system != nullptr
             ? LanguageNamed(system)
             : LanguageOf(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

}  // namespace zorep::ui
