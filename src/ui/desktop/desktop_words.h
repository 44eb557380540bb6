// What the desktop front end says of its own, in the user's language
// (UTF-8).  The run's dialogs, messages, questions and causes are in
// ui/words.h.
#pragma once

#include "ui/language.h"

namespace zorep::desktop {

struct DesktopWords {
  // Neither zenity nor kdialog is installed.
  const char* noTool;
  // The display that DISPLAY or WAYLAND_DISPLAY names does not answer.
  const char* noDisplay;
  // The program that shows a dialog failed; %s is its name, %d its exit
  // status.
  const char* toolFailed;
  // The chooser gave back something that names no file (a name it cannot
  // show as UTF-8 comes back as "(null)"): the chooser comes back.
  const char* unusableName;
};

const DesktopWords& WordsOf(ui::Language language);

}  // namespace zorep::desktop
