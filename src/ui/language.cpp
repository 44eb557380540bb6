#include "ui/language.h"

#include <cstdlib>

namespace zorep::ui {

Language LanguageOf(const char* lcAll, const char* lcMessages, const char* lang) {
  const auto isSet = [](const char* variable) {
    return variable != nullptr && variable[0] != '\0';
  };
  const char* locale = isSet(lcAll) ? lcAll : isSet(lcMessages) ? lcMessages : lang;
  return isSet(locale) && locale[0] == 'j' && locale[1] == 'a' ? Language::kJapanese
                                                               : Language::kEnglish;
}

Language EnvironmentLanguage() {
  return LanguageOf(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

}  // namespace zorep::ui
