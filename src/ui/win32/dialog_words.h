// What the Windows program's dialogs and message boxes show, in code page
// 932, and how each dialog, message and question of the run is set up: the
// fields of the file dialog record, the message box's text, caption and
// style.  A message about a file failure is its text, then a line naming
// the cause where the system gives one.  Nothing here calls the system, so
// the tables are checked on every build.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"
#include "run/user_interface.h"
#include "ui/language.h"

namespace zorep::win32 {

// "ザンテロス データ出力プログラム - 入力ファイル選択"
inline constexpr char kOpenTitle[] =
    "\x83\x55\x83\x93\x83\x65\x83\x8D\x83\x58 \x83\x66\x81\x5B\x83\x5E\x8F\x6F\x97\xCD\x83\x76"
    "\x83\x8D\x83\x4F\x83\x89\x83\x80 - \x93\xFC\x97\xCD\x83\x74\x83\x40\x83\x43\x83\x8B\x91\x49"
    "\x91\xF0";

// "ザンテロス データ出力プログラム - 出力ファイル選択"
inline constexpr char kSaveTitle[] =
    "\x83\x55\x83\x93\x83\x65\x83\x8D\x83\x58 \x83\x66\x81\x5B\x83\x5E\x8F\x6F\x97\xCD\x83\x76"
    "\x83\x8D\x83\x4F\x83\x89\x83\x80 - \x8F\x6F\x97\xCD\x83\x74\x83\x40\x83\x43\x83\x8B\x91\x49"
    "\x91\xF0";

// "ザンテロス セーブデータ (*.dat)", "*.dat"; the literal's own NUL makes the
// closing double NUL.
inline constexpr char kOpenFilter[] =
    "\x83\x55\x83\x93\x83\x65\x83\x8D\x83\x58 \x83\x5A\x81\x5B\x83\x75\x83\x66\x81\x5B\x83\x5E"
    " (*.dat)\0*.dat\0";

// "テキストファイル (*.txt)", "*.txt", "すべてのファイル (*.*)", "*.*"
inline constexpr char kSaveFilter[] =
    "\x83\x65\x83\x4C\x83\x58\x83\x67\x83\x74\x83\x40\x83\x43\x83\x8B (*.txt)\0*.txt\0"
    "\x82\xB7\x82\xD7\x82\xC4\x82\xCC\x83\x74\x83\x40\x83\x43\x83\x8B (*.*)\0*.*\0";

// "ザンテロスのセーブデータではありません。"
inline constexpr char kNotSaveFileText[] =
    "\x83\x55\x83\x93\x83\x65\x83\x8D\x83\x58\x82\xCC\x83\x5A\x81\x5B\x83\x75\x83\x66\x81\x5B"
    "\x83\x5E\x82\xC5\x82\xCD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81\x42";

// "名前の末尾に .txt を付けたファイルが既に存在します。\n上書きしますか？"
inline constexpr char kReplaceExtendedText[] =
    "\x96\xBC\x91\x4F\x82\xCC\x96\x96\x94\xF6\x82\xC9 .txt \x82\xF0\x95\x74\x82\xAF\x82\xBD\x83"
    "\x74\x83\x40\x83\x43\x83\x8B\x82\xAA\x8A\xF9\x82\xC9\x91\xB6\x8D\xDD\x82\xB5\x82\xDC\x82\xB7"
    "\x81\x42\n\x8F\xE3\x8F\x91\x82\xAB\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81\x48";

// "レポートファイルを作成できませんでした。"
inline constexpr char kCannotCreateText[] =
    "\x83\x8C\x83\x7C\x81\x5B\x83\x67\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xF0\x8D\xEC\x90\xAC\x82"
    "\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD\x81\x42";

// "レポートファイルを最後まで書き込めませんでした。\n書きかけのファイルは削除しました。"
inline constexpr char kWriteFailedText[] =
    "\x83\x8C\x83\x7C\x81\x5B\x83\x67\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xF0\x8D\xC5\x8C\xE3\x82"
    "\xDC\x82\xC5\x8F\x91\x82\xAB\x8D\x9E\x82\xDF\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD"
    "\x81\x42\n\x8F\x91\x82\xAB\x82\xA9\x82\xAF\x82\xCC\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xCD"
    "\x8D\xED\x8F\x9C\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81\x42";

// "セーブファイルを開けませんでした。"
inline constexpr char kCannotOpenSaveText[] =
    "\x83\x5A\x81\x5B\x83\x75\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xF0\x8A\x4A\x82\xAF\x82\xDC\x82"
    "\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD\x81\x42";

// "レポートを標準出力に書き込めませんでした。"
inline constexpr char kOutputFailedText[] =
    "\x83\x8C\x83\x7C\x81\x5B\x83\x67\x82\xF0\x95\x57\x8F\x80\x8F\x6F\x97\xCD\x82\xC9\x8F\x91"
    "\x82\xAB\x8D\x9E\x82\xDF\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD\x81\x42";

// "ダイアログを表示できませんでした。"
inline constexpr char kDialogFailedText[] =
    "\x83\x5F\x83\x43\x83\x41\x83\x8D\x83\x4F\x82\xF0\x95\x5C\x8E\xA6\x82\xC5\x82\xAB\x82\xDC"
    "\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD\x81\x42";

// "ファイルまたはフォルダーが見つかりません。"
inline constexpr char kMissingCause[] =
    "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xDC\x82\xBD\x82\xCD\x83\x74\x83\x48\x83\x8B\x83\x5F\x81"
    "\x5B\x82\xAA\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81\x42";

// "アクセスが拒否されました。"
inline constexpr char kNoAccessCause[] =
    "\x83\x41\x83\x4E\x83\x5A\x83\x58\x82\xAA\x8B\x91\x94\xDB\x82\xB3\x82\xEA\x82\xDC\x82\xB5\x82"
    "\xBD\x81\x42";

// "ファイルは別のプログラムが使用中です。"
inline constexpr char kInUseCause[] =
    "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xCD\x95\xCA\x82\xCC\x83\x76\x83\x8D\x83\x4F\x83\x89\x83"
    "\x80\x82\xAA\x8E\x67\x97\x70\x92\x86\x82\xC5\x82\xB7\x81\x42";

// "ディスクの空き容量が足りません。"
inline constexpr char kNoSpaceCause[] =
    "\x83\x66\x83\x42\x83\x58\x83\x4E\x82\xCC\x8B\xF3\x82\xAB\x97\x65\x97\xCA\x82\xAA\x91\xAB\x82"
    "\xE8\x82\xDC\x82\xB9\x82\xF1\x81\x42";

// "通常のファイルではありません。"
inline constexpr char kNotRegularFileCause[] =
    "\x92\xCA\x8F\xED\x82\xCC\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xC5\x82\xCD\x82\xA0\x82\xE8\x82"
    "\xDC\x82\xB9\x82\xF1\x81\x42";

// "ファイル名が長すぎます。"
inline constexpr char kNameTooLongCause[] =
    "\x83\x74\x83\x40\x83\x43\x83\x8B\x96\xBC\x82\xAA\x92\xB7\x82\xB7\x82\xAC\x82\xDC\x82\xB7\x81"
    "\x42";

inline constexpr char kDialogFailedTextEnglish[] = "The dialog could not be shown.";

// The English filters: what each list entry shows, then its pattern.
inline constexpr char kOpenFilterEnglish[] = "Zanteros save data (*.dat)\0*.dat\0";
inline constexpr char kSaveFilterEnglish[] = "Text files (*.txt)\0*.txt\0All files (*.*)\0*.*\0";

// The code pages of the texts below: code page 932 for the Japanese ones,
// UTF-8 for the English ones.
inline constexpr unsigned kCodePage932 = 932;
inline constexpr unsigned kCodePageUtf8 = 65001;

// The fields of the file dialog record that a dialog sets; every other field
// of the system's record is zero.
struct DialogRecord {
  const char* filter;  // pairs of NUL-terminated texts, ended by one more NUL
  std::uint32_t filterIndex;
  char* file;  // the name buffer: proposal in, choice out
  std::uint32_t maxFile;
  const char* initialFolder;
  const char* title;
  std::uint32_t flags;
  unsigned codePage;  // of the filter and the title
};

inline constexpr std::uint32_t kOfnOverwritePrompt = 0x2;
inline constexpr std::uint32_t kOfnHideReadOnly = 0x4;
inline constexpr std::uint32_t kOfnFileMustExist = 0x1000;

inline constexpr unsigned kMbYesNo = 0x4;
inline constexpr unsigned kMbIconError = 0x10;
inline constexpr unsigned kMbIconQuestion = 0x20;
inline constexpr unsigned kMbIconWarning = 0x30;
inline constexpr unsigned kMbDefaultButton2 = 0x100;
inline constexpr unsigned kMbSetForeground = 0x10000;
inline constexpr unsigned kMbTopmost = 0x40000;
inline constexpr int kIdYes = 6;

// The record of the dialog that `request` opens, in `language`.
DialogRecord DialogRecordFor(const DialogRequest& request, ui::Language language);

// A message box: its text (in a buffer of its own), caption, style and the
// code page of both texts.
struct MessageBoxText {
  char text[512];
  const char* caption;
  unsigned style;
  unsigned codePage;
};

void ComposeMessage(Message message, platform::FileError cause, ui::Language language,
                    MessageBoxText& box);
// The question; the front end puts the name of the file it is about above it.
void ComposeQuestion(Question question, ui::Language language, MessageBoxText& box);

// What a dialog that the system could not show says, in `language` (code
// page 932 in Japanese, UTF-8 in English), before the system's code.
const char* DialogFailedText(ui::Language language);

}  // namespace zorep::win32
