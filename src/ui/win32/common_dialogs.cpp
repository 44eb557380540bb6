#include "ui/win32/common_dialogs.h"

#include <windows.h>
// commdlg.h needs the types of windows.h first.
#include <commdlg.h>

#include <cstring>
#include <cwchar>
#include <iterator>

#include "platform/win32/system_library.h"
#include "platform/win32/utf16.h"
#include "ui/win32/dialog_record.h"
#include "ui/win32/dialog_words.h"

namespace zorep::win32 {
namespace {

using platform::Cp932ToWide;
using platform::Utf8ToWide;
using platform::WideToUtf8;

// A code page 932 text, terminated, as UTF-16.
void TextToWide(const char* text, wchar_t* wide, std::size_t capacity) {
  const std::size_t units = Cp932ToWide(text, std::strlen(text) + 1, wide, capacity);
  if (units == 0) {
    wide[0] = L'\0';
  }
}

using DialogCall = BOOL(WINAPI*)(OPENFILENAMEW*);
using MessageBoxCall = int(WINAPI*)(HWND, LPCWSTR, LPCWSTR, UINT);

// The common dialogs and the message box come from libraries that are loaded
// when first shown, from the system's folder only (see system_library.h):
// loaded with the program, they would bring in libraries of their own (the
// theme library among them) before anything could limit where those are
// looked for.
DialogCall CommonDialog(const char* name) {
  return platform::SystemFunction<DialogCall>(L"comdlg32.dll", name);
}

int MessageBoxOfSystem(const wchar_t* text, const wchar_t* caption, UINT style) {
  const auto show = platform::SystemFunction<MessageBoxCall>(L"user32.dll", "MessageBoxW");
  return show == nullptr ? 0 : show(nullptr, text, caption, style);
}

int Show(const MessageBoxText& box) {
  wchar_t wideText[512];
  wchar_t wideCaption[128];
  TextToWide(box.text, wideText, 512);
  TextToWide(box.caption, wideCaption, 128);
  return MessageBoxOfSystem(wideText, wideCaption, box.style);
}

class Dialogs final : public UserInterface {
 public:
  bool ChooseFile(const DialogRequest& request) override {
    const DialogRecord record = DialogRecordFor(request);
    const DialogCall show = CommonDialog(
        request.dialog == FileDialog::kOpenSave ? "GetOpenFileNameW" : "GetSaveFileNameW");
    static WideDialogTexts texts;  // some 24 KiB: kept off the stack
    if (show == nullptr || !ConvertDialogTexts(record, texts)) {
      return false;
    }
    OPENFILENAMEW dialog;
    FillOpenFileName(record, texts, dialog);
    if (show(&dialog) == 0) {
      return false;
    }
    ReturnChosenName(texts, record);
    return true;
  }

  void Tell(Message message, platform::FileError cause) override {
    MessageBoxText box;
    ComposeMessage(message, cause, box);
    Show(box);
  }

  bool Ask(Question question, const char*) override {
    MessageBoxText box;
    ComposeQuestion(question, box);
    return Show(box) == kIdYes;
  }

  // The dialogs are the whole interface of the Windows program, which says
  // nothing here.
  void ReportWritten(const char*, std::uint32_t) override {}
};

}  // namespace

bool ConvertDialogTexts(const DialogRecord& record, WideDialogTexts& texts) {
  // The filter's parts each end in a NUL, and one more NUL ends them all.
  std::size_t filterLength = 0;
  while (record.filter[filterLength] != '\0') {
    filterLength += std::strlen(record.filter + filterLength) + 1;
  }
  ++filterLength;
  if (Cp932ToWide(record.filter, filterLength, texts.filter, std::size(texts.filter)) == 0 ||
      Cp932ToWide(record.title, std::strlen(record.title) + 1, texts.title,
                  std::size(texts.title)) == 0) {
    return false;
  }
  if (record.initialFolder == nullptr ||
      !Utf8ToWide(record.initialFolder, texts.initialFolder, std::size(texts.initialFolder))) {
    texts.initialFolder[0] = L'\0';
  }
  std::wmemset(texts.file, L'\0', std::size(texts.file));
  if (!Utf8ToWide(record.file, texts.file, std::size(texts.file))) {
    std::wmemset(texts.file, L'\0', std::size(texts.file));
  }
  return true;
}

void FillOpenFileName(const DialogRecord& record, WideDialogTexts& texts, OPENFILENAMEW& dialog) {
  ZeroMemory(&dialog, sizeof dialog);
  dialog.lStructSize = kDialogRecordSize;
  dialog.lpstrFilter = texts.filter;
  dialog.nFilterIndex = record.filterIndex;
  dialog.lpstrFile = texts.file;
  dialog.nMaxFile = static_cast<DWORD>(std::size(texts.file));
  dialog.lpstrInitialDir = texts.initialFolder;
  dialog.lpstrTitle = texts.title;
  dialog.Flags = record.flags;
}

void ReturnChosenName(const WideDialogTexts& texts, const DialogRecord& record) {
  if (!WideToUtf8(texts.file, record.file, record.maxFile)) {
    std::memset(record.file, 0, record.maxFile);
  }
}

void ShowInBox(const char* utf8, bool error) {
  static wchar_t wide[8192];
  if (!Utf8ToWide(utf8, wide, std::size(wide))) {
    wide[0] = L'\0';
  }
  MessageBoxOfSystem(wide, L"zorep",
                     MB_OK | MB_SETFOREGROUND | (error ? MB_ICONERROR : MB_ICONINFORMATION));
}

UserInterface& CommonDialogs() {
  static Dialogs dialogs;
  return dialogs;
}

}  // namespace zorep::win32
