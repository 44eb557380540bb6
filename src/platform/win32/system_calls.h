// The Win32 calls of the file layer's replacement that can fail for reasons
// a test cannot bring about on demand (a full disk, a failing flush, a
// rename that the system refuses halfway).  The layer makes them through
// this table, so that a test can put a failing call in the place of one and
// restore it afterwards, as the POSIX layer's SystemCalls.
#pragma once

#include <windows.h>

namespace zorep::platform {

struct SystemCalls {
  decltype(&::CreateFileW) createFile;
  decltype(&::WriteFile) writeFile;
  decltype(&::FlushFileBuffers) flushFileBuffers;
  decltype(&::SetFileInformationByHandle) setFileInformation;
  decltype(&::MoveFileExW) moveFile;
  decltype(&::ReplaceFileW) replaceFile;
  decltype(&::DeleteFileW) deleteFile;
};

// The table in use; it starts out holding the system's own calls.
SystemCalls& FileSystemCalls();

}  // namespace zorep::platform
