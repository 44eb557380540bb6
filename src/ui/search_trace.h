// Verbose mode: what the search for the game's Wine prefix does, told on
// standard error as it happens (a system.reg passed over as too large) and
// at its end (how far it got, what it spent of its budget, what it found).
// For a player who wonders why the game is not proposed, and for a bug
// report: the lines are in English whatever the language, as a log is.
#pragma once

#include "paths/game/install_folder.h"

namespace zorep::ui {

// The environment variable that asks for verbose mode.
inline constexpr char kVerboseVariable[] = "ZOREP_VERBOSE";

// True for a value of ZOREP_VERBOSE that asks for it: set, not empty, not "0".
bool VerboseWanted(const char* value);

// The watcher that writes the lines.
const PrefixSearchWatcher* SearchTrace();

}  // namespace zorep::ui
