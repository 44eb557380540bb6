// Names as a front end shows them in a line of text: a name from a file or a
// registry may hold bytes that a terminal takes as commands (an escape
// sequence retitles or clears it), so every control character and every
// byte that is no part of a UTF-8 character is shown as an escape.
#pragma once

#include "base/text.h"

namespace zorep::ui {

// Appends `name` to `text`: UTF-8 characters as they are, but C0 controls,
// DEL and the C1 controls (U+0080 to U+009F) as \xHH or \u00HH, and each
// byte of an invalid sequence as \xHH.
void AppendVisibleName(TextBuilder& text, const char* name);

}  // namespace zorep::ui
