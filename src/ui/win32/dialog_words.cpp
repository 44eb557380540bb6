#include "ui/win32/dialog_words.h"

#include "base/text.h"
#include "ui/rows.h"

namespace zorep::win32 {
namespace {

using ui::EveryRowInPlace;
using ui::IndexOf;

struct DialogRow {
  FileDialog id;
  const char* text;  // the title
  const char* filter;
  std::uint32_t filterIndex;
  std::uint32_t flags;
};

constexpr DialogRow kDialogs[IndexOf(FileDialog::kCount)] = {
    {FileDialog::kOpenSave, kOpenTitle, kOpenFilter, 0, kOfnFileMustExist | kOfnHideReadOnly},
    {FileDialog::kSaveReport, kSaveTitle, kSaveFilter, 1, kOfnOverwritePrompt | kOfnHideReadOnly},
};
static_assert(EveryRowInPlace(kDialogs));

struct MessageRow {
  Message id;
  const char* text;
  FileDialog dialog;  // whose title is the caption
};

constexpr MessageRow kMessages[IndexOf(Message::kCount)] = {
    {Message::kNotSaveFile, kNotSaveFileText, FileDialog::kOpenSave},
    {Message::kCannotOpenSave, kCannotOpenSaveText, FileDialog::kOpenSave},
    {Message::kCannotCreate, kCannotCreateText, FileDialog::kSaveReport},
    {Message::kWriteFailed, kWriteFailedText, FileDialog::kSaveReport},
    {Message::kWriteFailedLeftover, kWriteFailedLeftoverText, FileDialog::kSaveReport},
    {Message::kWrittenUnconfirmed, kWrittenUnconfirmedText, FileDialog::kSaveReport},
    {Message::kOutputFailed, kOutputFailedText, FileDialog::kSaveReport},
};
static_assert(EveryRowInPlace(kMessages));

struct QuestionRow {
  Question id;
  const char* text;
  FileDialog dialog;
};

constexpr QuestionRow kQuestions[IndexOf(Question::kCount)] = {
    {Question::kReplaceExtended, kReplaceExtendedText, FileDialog::kSaveReport},
};
static_assert(EveryRowInPlace(kQuestions));

struct CauseRow {
  platform::FileError id;
  const char* text;  // empty: no line names the cause
};

constexpr CauseRow kCauses[IndexOf(platform::FileError::kCount)] = {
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

// cppcheck-suppress badBitmaskCheck ; the OK button is the zero of its field
constexpr unsigned kWarning = kMbOk | kMbIconWarning;

}  // namespace

DialogRecord DialogRecordFor(const DialogRequest& request) {
  const DialogRow& row = kDialogs[IndexOf(request.dialog)];
  return {.filter = row.filter,
          .filterIndex = row.filterIndex,
          .file = request.file,
          .maxFile = request.maxFile,
          .initialFolder = request.initialFolder,
          .title = row.text,
          .flags = row.flags};
}

void ComposeMessage(Message message, platform::FileError cause, MessageBoxText& box) {
  const MessageRow& row = kMessages[IndexOf(message)];
  const char* const causeText = kCauses[IndexOf(cause)].text;
  if (causeText[0] == '\0' || !TextBuilder(box.text, sizeof box.text)
                                   .Append(row.text)
                                   .Append("\n")
                                   .Append(causeText)
                                   .Fits()) {
    CopyText(box.text, sizeof box.text, row.text);
  }
  box.caption = kDialogs[IndexOf(row.dialog)].text;
  box.style = kWarning;
}

void ComposeQuestion(Question question, MessageBoxText& box) {
  const QuestionRow& row = kQuestions[IndexOf(question)];
  CopyText(box.text, sizeof box.text, row.text);
  box.caption = kDialogs[IndexOf(row.dialog)].text;
  box.style = kMbYesNo | kMbIconWarning;
}

}  // namespace zorep::win32
