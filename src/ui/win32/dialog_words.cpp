#include "ui/win32/dialog_words.h"

#include "base/text.h"
#include "ui/rows.h"
#include "ui/words.h"

namespace zorep::win32 {
namespace {

using ui::EveryRowInPlace;
using ui::IndexOf;

struct DialogRow {
  FileDialog id;
  const char* text;  // the title
  const char* filter;
  const char* englishFilter;
  std::uint32_t filterIndex;
  std::uint32_t flags;
};

constexpr DialogRow kDialogs[] = {
    {FileDialog::kOpenSave, kOpenTitle, kOpenFilter, kOpenFilterEnglish, 0,
     kOfnFileMustExist | kOfnHideReadOnly},
    {FileDialog::kSaveReport, kSaveTitle, kSaveFilter, kSaveFilterEnglish, 1,
     kOfnOverwritePrompt | kOfnHideReadOnly},
};
static_assert(EveryRowInPlace(kDialogs));

// Every message box stays in front: it has no owner window to keep it there.
constexpr unsigned kInFront = kMbSetForeground | kMbTopmost;

struct MessageRow {
  Message id;
  unsigned icon;  // a warning about the file chosen, an error where something failed
  const char* text;
};

constexpr MessageRow kMessages[] = {
    {Message::kNotSaveFile, kMbIconWarning, kNotSaveFileText},
    {Message::kCannotOpenSave, kMbIconError, kCannotOpenSaveText},
    {Message::kCannotCreate, kMbIconError, kCannotCreateText},
    {Message::kWriteFailed, kMbIconError, kWriteFailedText},
    {Message::kWriteFailedLeftover, kMbIconError, kWriteFailedLeftoverText},
    {Message::kWrittenUnconfirmed, kMbIconError, kWrittenUnconfirmedText},
    {Message::kOutputFailed, kMbIconError, kOutputFailedText},
};
static_assert(EveryRowInPlace(kMessages));

struct QuestionRow {
  Question id;
  const char* text;
};

constexpr QuestionRow kQuestions[] = {
    {Question::kReplaceExtended, kReplaceExtendedText},
};
static_assert(EveryRowInPlace(kQuestions));

struct CauseRow {
  platform::FileError id;
  const char* text;  // empty: no line names the cause
};

constexpr CauseRow kCauses[] = {
    {platform::FileError::kNone, ""},
    {platform::FileError::kMissing, kMissingCause},
    {platform::FileError::kNoAccess, kNoAccessCause},
    {platform::FileError::kInUse, kInUseCause},
    {platform::FileError::kNoSpace, kNoSpaceCause},
    {platform::FileError::kNotRegularFile, kNotRegularFileCause},
    {platform::FileError::kNameTooLong, kNameTooLongCause},
    {platform::FileError::kReadOnly, kReadOnlyCause},
    {platform::FileError::kOther, ""},
};
static_assert(EveryRowInPlace(kCauses));

bool Japanese(ui::Language language) {
  return language == ui::Language::kJapanese;
}

// The dialog's title: from the code page 932 table in Japanese, from the
// words every front end shares in English.
const char* TitleIn(FileDialog dialog, ui::Language language) {
  return Japanese(language) ? kDialogs[IndexOf(dialog)].text
                            : ui::TitleOf(dialog, ui::Language::kEnglish);
}

}  // namespace

DialogRecord DialogRecordFor(const DialogRequest& request, ui::Language language) {
  const DialogRow& row = kDialogs[IndexOf(request.dialog)];
  return {.filter = Japanese(language) ? row.filter : row.englishFilter,
          .filterIndex = row.filterIndex,
          .file = request.file,
          .maxFile = request.maxFile,
          .initialFolder = request.initialFolder,
          .title = TitleIn(request.dialog, language),
          .flags = row.flags,
          .codePage = Japanese(language) ? kCodePage932 : kCodePageUtf8};
}

void ComposeMessage(Message message, platform::FileError cause, ui::Language language,
                    MessageBoxText& box) {
  const char* const text =
      Japanese(language) ? kMessages[IndexOf(message)].text : ui::TextOf(message, language);
  const char* causeText = Japanese(language) ? kCauses[IndexOf(cause)].text : "";
  if (!Japanese(language) && ui::CauseOf(cause, language) != nullptr) {
    causeText = ui::CauseOf(cause, language);
  }
  if (causeText[0] == '\0' ||
      !TextBuilder(box.text, sizeof box.text).Append(text).Append("\n").Append(causeText).Fits()) {
    CopyText(box.text, sizeof box.text, text);
  }
  box.caption = TitleIn(ui::DialogOf(message), language);
  box.style = kMessages[IndexOf(message)].icon | kInFront;
  box.codePage = Japanese(language) ? kCodePage932 : kCodePageUtf8;
}

void ComposeQuestion(Question question, ui::Language language, MessageBoxText& box) {
  CopyText(
      box.text, sizeof box.text,
      Japanese(language) ? kQuestions[IndexOf(question)].text : ui::TextOf(question, language));
  box.caption = TitleIn(ui::DialogOf(question), language);
  // No is the button that Enter presses: replacing a file is never the
  // answer by default.
  box.style = kMbYesNo | kMbIconQuestion | kMbDefaultButton2 | kInFront;
  box.codePage = Japanese(language) ? kCodePage932 : kCodePageUtf8;
}

const char* DialogFailedText(ui::Language language) {
  return Japanese(language) ? kDialogFailedText : kDialogFailedTextEnglish;
}

}  // namespace zorep::win32
