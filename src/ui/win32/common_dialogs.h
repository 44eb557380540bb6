// The Windows program's front end: the system's common dialogs and its
// message box, modal and without an owner window.
#pragma once

#include "run/user_interface.h"
#include "ui/language.h"

namespace zorep::win32 {

// In `language`: Japanese as the program always spoke, or English.
UserInterface& CommonDialogs(ui::Language language);

// A message box with `utf8` and the program's name as its caption: for what
// the command line has to say when there is no console to say it in.
void ShowInBox(const char* utf8, bool error);

}  // namespace zorep::win32
