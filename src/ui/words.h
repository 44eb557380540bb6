// What the run's dialogs, messages, questions and the causes of file
// failures say, in Japanese and in English (UTF-8), for the front ends that
// speak the user's language: the terminal's prompts and the command line.
#pragma once

#include "platform/platform.h"
#include "run/user_interface.h"
#include "ui/language.h"

namespace zorep::ui {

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

}  // namespace zorep::ui
