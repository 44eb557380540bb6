/*
 * Works out the two places zorep.ini may live, which one to read and where to write.
 * FindSettingsPlaces fills both paths, leaving empty any it cannot build; SettingsToRead prefers
 * an existing working-folder file. StoreSettings tries the working folder first and falls back to
 * the user's folder, creating that folder before writing.
 */
#include "paths/settings/settings_places.h"

#include "paths/settings/remembered_paths.h"
#include "platform/platform.h"
#include "save/save_summary.h"

namespace zorep {

void FindSettingsPlaces(const char* workingFolder, SettingsPlaces& places) {
  ClearPath(places.working);
  ClearPath(places.user);
  // A working folder whose path plus zorep.ini does not fit leaves this place empty, so every
  // later step skips it.
  if (!IsEmptyPath(workingFolder) && !(CopyText(places.working, kPathCapacity, workingFolder) &&
                                       AppendPathPart(places.working, kSettingsFileName))) {
    ClearPath(places.working);
  }
  if (!(platform::ReadUserStateFolder(places.user, kPathCapacity) &&
        AppendPathPart(places.user, kSettingsFolderName) &&
        AppendPathPart(places.user, kSettingsFileName))) {
    ClearPath(places.user);
  }
}

const char* SettingsToRead(const SettingsPlaces& places) {
  const auto found = [](const char* place) {
    return !IsEmptyPath(place) && platform::PathExists(place);
  };
  if (found(places.working)) {
    return places.working;
  }
  return found(places.user) ? places.user : nullptr;
}

namespace {

// A place that zorep.ini may be written to: never the save being read,
// however it is named, nor any save file.
bool MayHoldSettings(const char* place, const char* inputName) {
  return !platform::PathExists(place) ||
         !(platform::SameFile(place, inputName) || IsSaveFile(place));
}

}  // namespace

void StoreSettings(const SettingsPlaces& places, SettingsHome home, const char* inputName,
                   const char* outputName) {
  // With kUserFolder the working folder is used only when a zorep.ini already exists there.
  const bool inWorking = !IsEmptyPath(places.working) && (home == SettingsHome::kWorkingFolder ||
                                                          platform::PathExists(places.working));
  if (inWorking && MayHoldSettings(places.working, inputName)) {
    // One found in the working folder is the one the next run reads there.
    if (StoreRememberedPaths(places.working, inputName, outputName) ||
        platform::PathExists(places.working)) {
      return;
    }
  }
  if (IsEmptyPath(places.user) || !MayHoldSettings(places.user, inputName)) {
    return;
  }
  char folder[kPathCapacity];
  // The user's zorep folder may not exist yet; nothing is stored when it cannot be created.
  if (FolderOf(places.user, folder, sizeof folder) && platform::CreateFolders(folder)) {
    StoreRememberedPaths(places.user, inputName, outputName);
  }
}

}  // namespace zorep
