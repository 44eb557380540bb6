// The Windows program's front end: the system's common dialogs and its
// message box, modal and without an owner window.
#pragma once

#include "run/user_interface.h"

namespace zorep::win32 {

UserInterface& CommonDialogs();

}  // namespace zorep::win32
