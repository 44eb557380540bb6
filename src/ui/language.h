// The language a front end speaks: Japanese for a Japanese user, English for
// every other.
#pragma once

namespace zorep::ui {

enum class Language { kEnglish, kJapanese };

// The language of the locale that the first non-empty one of LC_ALL,
// LC_MESSAGES and LANG names (null for an unset variable): Japanese for any
// locale whose name starts with "ja", English for every other and for none.
Language LanguageOf(const char* lcAll, const char* lcMessages, const char* lang);

// The language of a locale's name ("ja_JP.UTF-8", "ja", "C"): Japanese for
// any name that starts with "ja", English for every other.
Language LanguageNamed(const char* name);

// The language of the user, as the system names it.
Language UserLanguage();

}  // namespace zorep::ui
