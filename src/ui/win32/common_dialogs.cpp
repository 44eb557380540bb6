#include "ui/win32/common_dialogs.h"

#include <windows.h>
// commdlg.h needs the types of windows.h first.
#include <commdlg.h>

#include <cstring>
#include <cwchar>
#include <iterator>

#include "base/path.h"
#include "base/text.h"
#include "platform/win32/system_library.h"
#include "platform/win32/wide_text.h"
#include "ui/win32/dialog_record.h"
#include "ui/win32/dialog_words.h"

namespace zorep::win32 {
namespace {

using platform::Utf8ToWide;
using platform::WideToUtf8;

// The system's own values of the flags that the rendering sets.
static_assert(kOfnOverwritePrompt == OFN_OVERWRITEPROMPT && kOfnHideReadOnly == OFN_HIDEREADONLY &&
              kOfnFileMustExist == OFN_FILEMUSTEXIST);
static_assert(kDialogNameLimit == MAX_PATH && kDialogFolderLimit == MAX_PATH - 12);
static_assert(kMbYesNo == MB_YESNO && kMbIconError == MB_ICONERROR &&
              kMbIconQuestion == MB_ICONQUESTION && kMbIconWarning == MB_ICONWARNING &&
              kMbDefaultButton2 == MB_DEFBUTTON2 && kMbSetForeground == MB_SETFOREGROUND &&
              kMbTopmost == MB_TOPMOST && kIdYes == IDYES);

// A UTF-8 text as UTF-16, terminated; empty when it does not convert.
void TextToWide(const char* text, wchar_t* wide, std::size_t capacity) {
  if (!Utf8ToWide(text, wide, capacity)) {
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
//
// The libraries that the dialogs load later by their name alone (shell32
// loads ole32 when it first needs it) are loaded first from the system's
// folder too: the name then finds the one already loaded.
DialogCall CommonDialog(const char* name) {
  static const wchar_t* const kLoadedByName[] = {L"ole32.dll",   L"oleaut32.dll", L"shell32.dll",
                                                 L"shlwapi.dll", L"comctl32.dll", L"uxtheme.dll",
                                                 L"msimg32.dll"};
  for (const wchar_t* library : kLoadedByName) {
    platform::LoadSystemLibrary(library);
  }
  return platform::SystemFunction<DialogCall>(L"comdlg32.dll", name);
}

int MessageBoxOfSystem(const wchar_t* text, const wchar_t* caption, UINT style) {
  const auto show = platform::SystemFunction<MessageBoxCall>(L"user32.dll", "MessageBoxW");
  return show == nullptr ? 0 : show(nullptr, text, caption, style);
}

int Show(const MessageBoxText& box) {
  static wchar_t wideText[sizeof(MessageBoxText::text)];
  wchar_t wideCaption[128];
  TextToWide(box.text, wideText, std::size(wideText));
  TextToWide(box.caption, wideCaption, 128);
  return MessageBoxOfSystem(wideText, wideCaption, box.style);
}

class Dialogs final : public UserInterface {
 public:
  constexpr explicit Dialogs(ui::Language language) : language_(language) {}

  bool ChooseFile(const DialogRequest& request) override {
    DialogRecord record = DialogRecordFor(request, language_);
    const DialogCall show = CommonDialog(
        request.dialog == FileDialog::kOpenSave ? "GetOpenFileNameW" : "GetSaveFileNameW");
    static WideDialogTexts texts;  // some 24 KiB: kept off the stack
    static char folder[kPathCapacity];
    static char working[kPathCapacity];
    platform::ReadWorkingFolder(working, sizeof working);
    FitDialogStart(record, working, folder);
    if (show == nullptr || !ConvertDialogTexts(record, texts)) {
      return false;
    }
    OPENFILENAMEW dialog;
    FillOpenFileName(record, texts, dialog);
    if (show(&dialog) == 0) {
      ReportDialogFailure();
      return false;
    }
    ReturnChosenName(texts, record);
    return true;
  }

  void Tell(const Notice& notice) override {
    static MessageBoxText box;  // two whole names: kept off the stack
    ComposeMessage(notice, language_, box);
    Show(box);
  }

  bool Ask(Question question, const char* name) override {
    static MessageBoxText box;
    ComposeQuestion(question, name, language_, box);
    return Show(box) == kIdYes;
  }

  // The dialogs are the whole interface of the Windows program, which says
  // nothing here.
  void ReportWritten(const char*, std::uint32_t) override {}

 private:
  // A dialog that could not be shown (not a cancel): says so with the
  // system's code, and the run goes on as after a cancel.
  void ReportDialogFailure() const {
    using ExtendedError = DWORD(WINAPI*)();
    const auto extendedError =
        platform::SystemFunction<ExtendedError>(L"comdlg32.dll", "CommDlgExtendedError");
    const DWORD code = extendedError == nullptr ? 0 : extendedError();
    if (code == 0) {
      return;  // cancelled
    }
    static MessageBoxText box;
    ComposeDialogFailure(code, language_, box);
    Show(box);
  }

  ui::Language language_;
};

}  // namespace

bool ConvertDialogTexts(const DialogRecord& record, WideDialogTexts& texts) {
  // Each filter's words, then its pattern, each ended by a NUL, and one more
  // NUL after the last.
  std::size_t used = 0;
  const auto add = [&](const char* text) {
    if (!Utf8ToWide(text, texts.filter + used, std::size(texts.filter) - used - 1)) {
      return false;
    }
    used += std::wcslen(texts.filter + used) + 1;
    return true;
  };
  for (const ui::FileFilter& filter : record.filters) {
    if (!add(ui::TextOf(filter, record.language)) || !add(filter.pattern)) {
      return false;
    }
  }
  texts.filter[used] = L'\0';
  if (!Utf8ToWide(record.title, texts.title, std::size(texts.title))) {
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

UserInterface& CommonDialogs(ui::Language language) {
  static Dialogs japanese(ui::Language::kJapanese);
  static Dialogs english(ui::Language::kEnglish);
  return language == ui::Language::kJapanese ? japanese : english;
}

}  // namespace zorep::win32
