// The help of the Windows programs: zorep.exe, which Explorer starts and
// saves are dropped on, and zorep.com, its console companion, which a
// command prompt, PowerShell or a batch file runs when `zorep` is typed and
// waits for.  It speaks of them alone: no prompts on a terminal, no
// desktop's dialogs, no Wine prefixes.  Built on every system, so that its
// tests run everywhere; only the Windows programs show it.
#pragma once

#include "ui/language.h"

namespace zorep::command_line {

// The whole help, for a console or a file.
const char* WindowsHelp(ui::Language language);

// The usage in one line, which ends the message about a wrong command line.
const char* WindowsUsage(ui::Language language);

// What zorep.exe --help shows in a message box where it has no console
// (started from a shortcut or Explorer): a few short lines that fit any
// screen, which say how to start it and where the whole help is.
const char* WindowsHelpBox(ui::Language language);

// The box's text has at most this many lines, each at most this many
// columns (a character of Japanese takes two).
inline constexpr int kMostHelpBoxLines = 12;
inline constexpr int kMostHelpColumns = 78;

}  // namespace zorep::command_line
