#include "paths/game/default_save.h"

#include <cstring>

#include "base/path.h"
#include "paths/game/install_folder.h"
#include "paths/settings/remembered_paths.h"

namespace zorep {
namespace {

// The longest installation folder that leaves room for the separator,
// "save", another separator, "Save00.dat" and the terminator.
constexpr std::size_t kLongestInstallFolder =
    kPathCapacity - (1 + sizeof kSaveFolderName - 1) - (1 + sizeof kDefaultSaveName - 1) - 1;
static_assert(kLongestInstallFolder == 4079);

}  // namespace

void FindDefaultSave(char* inputName) {
  if (!IsEmptyPath(inputName)) {
    return;
  }
  const bool found = FindInstallFolder(inputName, kPathCapacity);
  const std::size_t length = found ? std::strlen(inputName) : 0;
  if (length == 0 || length > kLongestInstallFolder ||
      !AppendPathPart(inputName, kSaveFolderName) || !platform::PathExists(inputName) ||
      !AppendPathPart(inputName, kDefaultSaveName)) {
    ClearPath(inputName);
  }
}

}  // namespace zorep
