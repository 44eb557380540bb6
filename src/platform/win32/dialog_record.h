// The system's file dialog record as the run's DialogRecord describes it.
#pragma once

#include <windows.h>
// commdlg.h needs the types of windows.h first.
#include <commdlg.h>

#include "platform/platform.h"

namespace zorep::platform {

// Zeroes `dialog` whole, then sets the fields that `record` describes.  The
// record size is that of the original layout, which every version of the
// common dialogs accepts.
void FillOpenFileName(const DialogRecord& record, OPENFILENAMEA& dialog);

}  // namespace zorep::platform
