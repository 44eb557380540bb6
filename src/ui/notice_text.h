// A message of the run as lines of text, the same way on every front end:
// the file it is about, the message, the line that names the cause, and the
// line that names a file zorep kept.
#pragma once

#include "base/text.h"
#include "run/user_interface.h"
#include "ui/language.h"

namespace zorep::ui {

// Appends the message of `notice` (its lines separated by LF) and, each on
// a line of its own, the cause where there is one and the kept file where
// there is one.  Names are shown as visible_name.h shows them.
void AppendNoticeText(TextBuilder& text, const Notice& notice, Language language);

// Appends `file` (the file a message or a question is about) and an empty
// line; nothing for a null or empty name.
void AppendFileAbove(TextBuilder& text, const char* file);

}  // namespace zorep::ui
