#include "ui/win32/dialog_words.h"

#include <cstring>

#include "base/path.h"
#include "base/text.h"
#include "ui/notice_text.h"
#include "ui/rows.h"

namespace zorep::win32 {
namespace {

using ui::EveryRowInPlace;
using ui::IndexOf;

struct DialogRow {
  FileDialog id;
  std::uint32_t filterIndex;  // 1 selects the first filter; 0 leaves the choice to the system
  std::uint32_t flags;
};

constexpr DialogRow kDialogs[] = {
    {FileDialog::kOpenSave, 0, kOfnFileMustExist | kOfnHideReadOnly},
    {FileDialog::kSaveReport, 1, kOfnOverwritePrompt | kOfnHideReadOnly},
};
static_assert(EveryRowInPlace(kDialogs));

// Every message box stays in front: it has no owner window to keep it there.
constexpr unsigned kInFront = kMbSetForeground | kMbTopmost;

struct MessageRow {
  Message id;
  unsigned icon;  // a warning about the file chosen, an error where something failed
};

constexpr MessageRow kMessages[] = {
    {Message::kNotSaveFile, kMbIconWarning},       {Message::kCannotOpenSave, kMbIconError},
    {Message::kCannotCreate, kMbIconError},        {Message::kWriteFailed, kMbIconError},
    {Message::kWriteFailedLeftover, kMbIconError}, {Message::kWrittenUnconfirmed, kMbIconError},
    {Message::kOutputFailed, kMbIconError},        {Message::kReportIsTheSave, kMbIconWarning},
    {Message::kReportIsASave, kMbIconWarning},     {Message::kWriteFailedIncomplete, kMbIconError},
    {Message::kCopyKept, kMbIconWarning},
};
static_assert(EveryRowInPlace(kMessages));

// What the Windows program says of its own: a dialog that the system could
// not show, before the system's code.
constexpr const char* kDialogFailed[] = {"The dialog could not be shown.",
                                         "ダイアログを表示できませんでした。"};

}  // namespace

DialogRecord DialogRecordFor(const DialogRequest& request, ui::Language language) {
  const DialogRow& row = kDialogs[IndexOf(request.dialog)];
  return {.filters = ui::FiltersOf(request.dialog),
          .language = language,
          .filterIndex = row.filterIndex,
          .file = request.file,
          .maxFile = request.maxFile,
          .initialFolder = request.initialFolder,
          .title = ui::TitleOf(request.dialog, language),
          .flags = row.flags};
}

std::size_t Utf16UnitsOf(const char* text) {
  std::size_t units = 1;
  for (const auto* byte = reinterpret_cast<const unsigned char*>(text); *byte != 0; ++byte) {
    if ((*byte & 0xC0) != 0x80) {  // the first byte of a character
      units += *byte >= 0xF0 ? 2 : 1;
    }
  }
  return units;
}

void FitDialogStart(DialogRecord& record, const char* workingFolder,
                    char (&folder)[kPathCapacity]) {
  const auto fits = [](const char* path, std::size_t limit) {
    return HasText(path) && Utf16UnitsOf(path) <= limit;
  };
  if (HasText(record.file)) {
    const bool hasFolder = FolderOf(record.file, folder, sizeof folder);
    if (hasFolder && fits(folder, kDialogFolderLimit) && fits(record.file, kDialogNameLimit)) {
      return;
    }
    std::memset(record.file, 0, record.maxFile);
    record.initialFolder = hasFolder && fits(folder, kDialogFolderLimit) ? folder : workingFolder;
  }
  if (!fits(record.initialFolder, kDialogFolderLimit)) {
    record.initialFolder = "";
  }
}

void ComposeMessage(const Notice& notice, ui::Language language, MessageBoxText& box) {
  TextBuilder text(box.text);
  ui::AppendFileAbove(text, notice.file);
  ui::AppendNoticeText(text, notice, language);
  if (!text.Fits()) {  // never: the box has room for both names
    CopyText(box.text, sizeof box.text, ui::TextOf(notice.message, language));
  }
  box.caption = ui::TitleOf(ui::DialogOf(notice.message), language);
  box.style = kMessages[IndexOf(notice.message)].icon | kInFront;
}

void ComposeQuestion(Question question, const char* name, ui::Language language,
                     MessageBoxText& box) {
  TextBuilder text(box.text);
  ui::AppendFileAbove(text, name);
  if (!text.Append(ui::TextOf(question, language)).Fits()) {
    CopyText(box.text, sizeof box.text, ui::TextOf(question, language));
  }
  box.caption = ui::TitleOf(ui::DialogOf(question), language);
  // No is the button that Enter presses: replacing a file is never the
  // answer by default.
  box.style = kMbYesNo | kMbIconQuestion | kMbDefaultButton2 | kInFront;
}

void ComposeDialogFailure(std::uint32_t code, ui::Language language, MessageBoxText& box) {
  TextBuilder text(box.text);
  text.Append(kDialogFailed[language == ui::Language::kJapanese ? 1 : 0]).Append(" (0x");
  AppendHexDigits(text, code, 4, true);
  text.Append(')');
  box.caption = "zorep";
  box.style = kMbIconError | kInFront;
}

}  // namespace zorep::win32
