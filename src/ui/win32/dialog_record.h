// The system's file dialog record as the run's DialogRecord describes it.
#pragma once

#include <windows.h>
// commdlg.h needs the types of windows.h first.
#include <commdlg.h>

#include <cstddef>

#include "platform/win32/wide_text.h"
#include "ui/win32/dialog_words.h"

namespace zorep::win32 {

// The size of the original layout of the record, which every version of the
// common dialogs accepts: its fields up to lpTemplateName, as the system's
// OPENFILENAME_SIZE_VERSION_400W gives it (which is no constant expression).
inline constexpr DWORD kDialogRecordSize =
    offsetof(OPENFILENAMEW, lpTemplateName) + sizeof(OPENFILENAMEW::lpTemplateName);
static_assert(kDialogRecordSize == (sizeof(void*) == 8 ? 136 : 76),
              "the size that the system of each target expects");

// The record's texts in UTF-16, held while the dialog is shown.
struct WideDialogTexts {
  wchar_t filter[256];
  wchar_t title[128];
  wchar_t initialFolder[platform::kWidePathCapacity];
  wchar_t file[kPathCapacity];  // the dialog's name buffer
};

// Converts the texts of `record`: the filter and the title from code page
// 932, the initial folder and the proposed name from UTF-8.  A proposal that
// does not convert is dropped (the dialog starts with an empty name); false
// when a fixed text does not convert.
bool ConvertDialogTexts(const DialogRecord& record, WideDialogTexts& texts);

// Zeroes `dialog` whole, then sets the fields that `record` describes, with
// the texts of `texts`.
void FillOpenFileName(const DialogRecord& record, WideDialogTexts& texts, OPENFILENAMEW& dialog);

// Copies the name that the dialog returned in `texts` into record.file as
// UTF-8; a name that does not fit record.maxFile bytes (or has no UTF-8 form)
// leaves record.file empty, every byte zero.
void ReturnChosenName(const WideDialogTexts& texts, const DialogRecord& record);

}  // namespace zorep::win32
