// The game's own save file, proposed when no save file is remembered.
#pragma once

#include "paths/game/install_folder.h"

namespace zorep {

inline constexpr char kSaveFolderName[] = "save";
inline constexpr char kDefaultSaveName[] = "Save00.dat";

// When `inputName` is empty, proposes <installation folder>\save\Save00.dat,
// provided the save folder exists; otherwise leaves it empty.  A name that is
// not empty is left alone.
void FindDefaultSave(char* inputName);

}  // namespace zorep
