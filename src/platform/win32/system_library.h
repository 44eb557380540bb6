// Functions of Windows' own libraries, loaded on first use from the system's
// folder only.  zorep.exe imports nothing at load time but kernel32 and the
// C runtime, which the system always maps from its own folder: every other
// library (user32, comdlg32, advapi32, bcrypt) is loaded through here, after
// the process has limited where libraries are looked for, so that none is
// ever taken from zorep's folder or the working folder.
#pragma once

namespace zorep::platform {

using Procedure = void (*)();

// Loads the library `library` ("ole32.dll") of the system's folder, once;
// false when it cannot be had.  Loaded this way first, a library is found
// by its name afterwards wherever something asks for it without a path (a
// delay-loaded import of another library): never in zorep's folder.
bool LoadSystemLibrary(const wchar_t* library);

// The function `name` of the library `library` ("user32.dll") of the
// system's folder; nullptr when either cannot be had.
Procedure SystemProcedure(const wchar_t* library, const char* name);

template <typename Function>
Function SystemFunction(const wchar_t* library, const char* name) {
  // Through the generic function type, which converts to any other.
  return reinterpret_cast<Function>(SystemProcedure(library, name));
}

}  // namespace zorep::platform
