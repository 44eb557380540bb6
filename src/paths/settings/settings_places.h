// Where zorep.ini lives.  It is read in the working folder, as always; a
// run whose working folder holds none reads the one in the user's own
// folder for programs (see platform::ReadUserStateFolder), in a folder
// "zorep" there.  It is stored where it was found in the working folder;
// otherwise in the working folder when zorep may create it there, and in
// the user's folder when it may not (a protected folder, a read-only medium,
// a working folder too long for the name).  A run started from a desktop's
// menu, whose working folder is the home folder, stores it in the user's
// folder unless the working folder already holds one, so that no file the
// player did not choose lands in the home folder.  zorep.ini is never
// written over the save being read, nor over any save file.
#pragma once

#include "base/path.h"

namespace zorep {

inline constexpr char kSettingsFolderName[] = "zorep";

struct SettingsPlaces {
  char working[kPathCapacity];  // <working folder>/zorep.ini; empty when there is none
  char user[kPathCapacity];     // <user's folder>/zorep/zorep.ini; empty when there is none
};

// Both places for the working folder `workingFolder` (empty when unknown).
void FindSettingsPlaces(const char* workingFolder, SettingsPlaces& places);

// The settings file to read: the working folder's when it exists, else the
// user's when it exists; null for none.
const char* SettingsToRead(const SettingsPlaces& places);

// Where a new zorep.ini goes first.
enum class SettingsHome {
  kWorkingFolder,  // the working folder, else the user's
  kUserFolder,     // the user's folder (the working folder's only where one is already)
};

// Stores both names by the rule above.
void StoreSettings(const SettingsPlaces& places, SettingsHome home, const char* inputName,
                   const char* outputName);

}  // namespace zorep
