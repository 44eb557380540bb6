#include "paths/default_save.h"

#include <cstring>

#include "paths/path_text.h"
#include "paths/remembered_paths.h"
#include "platform/platform.h"

namespace zorep {
namespace {

// The longest installation folder that leaves room for the separator,
// "save", another separator, "Save00.dat" and the terminator.
constexpr std::size_t kLongestInstallFolder =
    kPathCapacity - (1 + sizeof kSaveFolderName - 1) - (1 + sizeof kDefaultSaveName - 1) - 1;
static_assert(kLongestInstallFolder == 4079);

}  // namespace

void FindDefaultSave(char* inputName) {
  platform::RegistryKey key;
  if (!platform::OpenMachineKey(kInstallKey, key)) {
    return;
  }
  if (IsEmptyPath(inputName)) {
    const bool found = platform::QueryPathValue(key, kInstallValue, inputName, kPathCapacity);
    const std::size_t length = found ? std::strlen(inputName) : 0;
    if (length == 0 || length > kLongestInstallFolder ||
        !AppendPathPart(inputName, kSaveFolderName) || !PathExists(inputName) ||
        !AppendPathPart(inputName, kDefaultSaveName)) {
      ClearPath(inputName);
    }
  }
  platform::CloseKey(key);
}

}  // namespace zorep
