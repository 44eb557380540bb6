// Which front end asks the user for the run's names on a system with more
// than one: the terminal's prompts or the desktop's own dialogs.
#pragma once

#include "platform/platform.h"

namespace zorep::ui {

enum class FrontEnd { kTerminal, kDesktop };

// What the command line asked for: nothing (the choice below), the
// desktop's dialogs (--dialogs) or the terminal's prompts (--terminal).
enum class FrontEndRequest { kAutomatic, kDialogs, kTerminal };

// The exit status of a run that has no way to ask: the desktop's dialogs
// are wanted, and no program that shows them is installed.
inline constexpr int kNoWayToAskStatus = 3;

// The desktop's dialogs when they were asked for, or when standard input is
// neither a terminal, nor a pipe, nor a file (a program started from a menu
// or a file manager gets /dev/null, or nothing) and a desktop session is
// there: WAYLAND_DISPLAY or DISPLAY (given here, null when unset) is set and
// not empty.  The terminal's prompts otherwise, so that scripts that feed
// zorep its answers keep them.
FrontEnd ChooseFrontEnd(platform::InputKind input, const char* waylandDisplay, const char* display,
                        FrontEndRequest request);

}  // namespace zorep::ui
