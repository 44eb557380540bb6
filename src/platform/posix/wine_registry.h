// HKEY_LOCAL_MACHINE of a Wine prefix, read from the prefix's system.reg.
//
// A game installed under Wine records its folder there, as a Windows path.
// The lookups below find the key (the 32-bit view first, where a 32-bit
// installer writes on a 64-bit prefix), decode Wine's escapes in the string
// value and turn the Windows path into a path of this system through the
// prefix's dosdevices drive links.
#pragma once

#include <cstddef>

#include "platform/platform.h"

namespace zorep::platform {

// $WINEPREFIX, or ~/.wine when that is unset or empty.  False when neither
// is known or the name does not fit.
bool FindWinePrefix(char* buffer, std::size_t capacity);

bool OpenWineMachineKey(const char* prefix, const char* subkey, RegistryKey& key);
// Reads a REG_SZ or REG_EXPAND_SZ value holding a drive-letter path: C:\Games\X
// comes back as <prefix>/dosdevices/c:/Games/X.
bool QueryWinePathValue(const char* prefix, RegistryKey key, const char* name, char* buffer,
                        std::size_t capacity);
void CloseWineKey(RegistryKey key);

}  // namespace zorep::platform
