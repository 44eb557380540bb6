// The game's own save file, proposed when no save file is remembered.
#pragma once

namespace zorep {

// The key of HKEY_LOCAL_MACHINE under which the game's installer records its
// folder, and the value that holds it.
inline constexpr char kInstallKey[] = "Software\\Kelvane\\Setup";
inline constexpr char kInstallValue[] = "Kz_arc";
inline constexpr char kSaveFolderName[] = "save";
inline constexpr char kDefaultSaveName[] = "Save00.dat";

// When `inputName` is empty, proposes <installation folder>\save\Save00.dat,
// provided the save folder exists; otherwise leaves it empty.  A name that is
// not empty is left alone.
void FindDefaultSave(char* inputName);

}  // namespace zorep
