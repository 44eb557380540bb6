/*
 * Holds the words the run shows, in Japanese and English, as constant tables of rows, and answers
 * lookups from them. The dialog, message, question and cause tables are indexed directly by
 * IndexOf of an id, so a row's position must match its id; a static_assert on EveryRowInPlace
 * follows each of these four tables. The shared In template picks a row's text for a language.
 * Messages and questions also name the dialog whose title stands above them. Page words, the kept
 * label and the written pattern depend on the language alone.
 */
#include "ui/words.h"

#include "ui/rows.h"

namespace zorep::ui {
namespace {

// Each row holds its text in Japanese (`text`) and in English.
template <typename Row>
const char* In(const Row& row, Language language) {
  // Any language other than kJapanese gets the English text; FileFilter has the same two fields,
  // so TextOf(filter) reuses this template.
  return language == Language::kJapanese ? row.text : row.english;
}

// One filter only, so the open dialog offers nothing but save files; the glob spells each letter
// in both cases, so SAVE01.DAT matches just as Save01.dat does.
constexpr FileFilter kOpenFilters[] = {
    {"ザンテロス セーブデータ (*.dat)", "Zanteros save data (*.dat)", "*.dat", "*.[dD][aA][tT]"},
};

// FiltersOf hands these out in this order, so text files are offered before all files; the glob
// for all files is *, since a desktop glob of *.* would miss names without a dot.
constexpr FileFilter kSaveFilters[] = {
    {"テキストファイル (*.txt)", "Text files (*.txt)", "*.txt", "*.[tT][xX][tT]"},
    {"すべてのファイル (*.*)", "All files (*.*)", "*.*", "*"},
};

struct DialogRow {
  FileDialog id;
  const char* text;  // the title
  const char* english;
  std::span<const FileFilter> filters;
};

constexpr DialogRow kDialogs[] = {
    {FileDialog::kOpenSave, "ザンテロス データ出力プログラム - 入力ファイル選択",
     "Zanteros data export - choose the save file", kOpenFilters},
    {FileDialog::kSaveReport, "ザンテロス データ出力プログラム - 出力ファイル選択",
     "Zanteros data export - choose the report file", kSaveFilters},
};
// The lookups below index this table by IndexOf(dialog) and never compare ids, so the build stops
// here when EveryRowInPlace rejects the table.
static_assert(EveryRowInPlace(kDialogs));

struct MessageRow {
  Message id;
  FileDialog dialog;  // whose title stands above it
  const char* text;   // lines separated by LF
  const char* english;
};

// kNotSaveFile and kCannotOpenSave sit under the open dialog's title, and the other rows under the
// report dialog's, so DialogOf(Message::kCannotCreate) gives kSaveReport.
constexpr MessageRow kMessages[] = {
    {Message::kNotSaveFile, FileDialog::kOpenSave, "ザンテロスのセーブデータではありません。",
     "This is not a Zanteros save file."},
    {Message::kCannotOpenSave, FileDialog::kOpenSave, "セーブファイルを開けませんでした。",
     "The save file could not be opened."},
    {Message::kCannotCreate, FileDialog::kSaveReport, "レポートファイルを作成できませんでした。",
     "The report file could not be created."},
    {Message::kWriteFailed, FileDialog::kSaveReport,
     "レポートファイルを最後まで書き込めませんでした。\n書きかけのファイルは削除しました。",
     "The report file could not be written to its end.\nThe unfinished file has been removed."},
    {Message::kWriteFailedLeftover, FileDialog::kSaveReport,
     "レポートファイルを最後まで書き込めませんでした。\n書きかけのファイルを削除できませんでした。",
     "The report file could not be written to its end.\nThe unfinished file could not be removed."},
    {Message::kWrittenUnconfirmed, FileDialog::kSaveReport,
     "レポートファイルを書き込みましたが、ディスクに保存されたことを確認できませんでした。",
     "The report file was written, but the system could not confirm that it is on the disk."},
    {Message::kOutputFailed, FileDialog::kSaveReport, "レポートを標準出力に書き込めませんでした。",
     "The report could not be written to standard output."},
    {Message::kReportIsTheSave, FileDialog::kSaveReport,
     "読み込んだセーブファイルと同じファイルです。\nセーブファイルはレポートで上書きしません。",
     "This is the save file being read.\nA save file is never replaced by a report."},
    {Message::kReportIsASave, FileDialog::kSaveReport,
     "ザンテロスのセーブデータです。\nセーブファイルはレポートで上書きしません。",
     "This is a Zanteros save file.\nA save file is never replaced by a report."},
    {Message::kWriteFailedIncomplete, FileDialog::kSaveReport,
     "レポートファイルを最後まで書き込めず、元の内容に戻すこともできませんでした。\n"
     "ファイルは不完全です。元の内容のコピーを残しました。",
     "The report file could not be written to its end, nor put back as it was.\n"
     "The file is incomplete; a copy of its earlier content was kept."},
    {Message::kCopyKept, FileDialog::kSaveReport,
     "以前の実行が残したコピーは、このファイルのものと確かめられないため、書き戻さずに残しました。",
     "A copy left by an earlier run could not be proved to be this file's; it was kept and not "
     "written back."},
};
static_assert(EveryRowInPlace(kMessages));

struct QuestionRow {
  Question id;
  FileDialog dialog;
  const char* text;
  const char* english;
};

constexpr QuestionRow kQuestions[] = {
    {Question::kReplaceExtended, FileDialog::kSaveReport,
     "名前の末尾に .txt を付けたファイルが既に存在します。\n上書きしますか？",
     "The name with .txt added at its end already exists.\nReplace it?"},
};
static_assert(EveryRowInPlace(kQuestions));

struct CauseRow {
  platform::FileError id;
  const char* text;  // empty: no line names the cause
  const char* english;
};

// Both kNone and kOther have empty texts, so CauseOf gives null for them; a failure of kind kOther
// shows its message with no cause line.
constexpr CauseRow kCauses[] = {
    {platform::FileError::kNone, "", ""},
    {platform::FileError::kMissing, "ファイルまたはフォルダーが見つかりません。",
     "No such file or folder."},
    {platform::FileError::kNoAccess, "アクセスが拒否されました。", "Access was denied."},
    {platform::FileError::kInUse, "ファイルは別のプログラムが使用中です。",
     "Another program is using the file."},
    {platform::FileError::kNoSpace, "ディスクの空き容量が足りません。",
     "There is not enough space on the disk."},
    {platform::FileError::kNotRegularFile, "通常のファイルではありません。",
     "This is not a regular file."},
    {platform::FileError::kNameTooLong, "ファイル名が長すぎます。", "The file name is too long."},
    {platform::FileError::kReadOnly, "ファイルは読み取り専用です。", "The file is read-only."},
    {platform::FileError::kOther, "", ""},
};
static_assert(EveryRowInPlace(kCauses));

// Row 0 is English and row 1 Japanese, the order PageWordsOf picks by; both rows give the six
// column headings in the same order.
constexpr PageWords kPageWords[] = {
    {"en",
     "Stage record",
     "Saved at",
     "Total carried-over days",
     "Changes since the save of",
     "The 62 stages",
     "Stage",
     "Title",
     {"Elapsed days", "Occupation rate", "Penalty", "Combat efficiency", "Bonus",
      "Carried-over days"}},
    {"ja",
     "ステージの記録",
     "セーブの日時",
     "合計繰り越し日数",
     "比較したセーブの日時",
     "62 ステージの成績",
     "ステージ",
     "タイトル",
     {"経過日数", "占領率", "ペナルティ", "戦闘効率", "ボーナス", "繰り越し日数"}},
};

}  // namespace

const PageWords& PageWordsOf(Language language) {
  return kPageWords[language == Language::kJapanese ? 1 : 0];
}

const char* TitleOf(FileDialog dialog, Language language) {
  return In(kDialogs[IndexOf(dialog)], language);
}

const char* TextOf(Message message, Language language) {
  return In(kMessages[IndexOf(message)], language);
}

FileDialog DialogOf(Message message) {
  return kMessages[IndexOf(message)].dialog;
}

const char* TextOf(Question question, Language language) {
  return In(kQuestions[IndexOf(question)], language);
}

FileDialog DialogOf(Question question) {
  return kQuestions[IndexOf(question)].dialog;
}

const char* CauseOf(platform::FileError cause, Language language) {
  const char* const text = In(kCauses[IndexOf(cause)], language);
  // The empty rows become null here, so callers test for null rather than printing an empty cause
  // line.
  return text[0] == '\0' ? nullptr : text;
}

const char* KeptLabelOf(Language language) {
  return language == Language::kJapanese ? "残したファイル: " : "Kept: ";
}

// A printf pattern: %s takes the report's path and %u its size as an unsigned value, so 5278 bytes
// gives Wrote /r/report.txt (5278 bytes).
const char* WrotePatternOf(Language language) {
  return language == Language::kJapanese ? "%s に書き込みました (%u バイト)。"
                                         : "Wrote %s (%u bytes).";
}

std::span<const FileFilter> FiltersOf(FileDialog dialog) {
  return kDialogs[IndexOf(dialog)].filters;
}

const char* TextOf(const FileFilter& filter, Language language) {
  return In(filter, language);
}

}  // namespace zorep::ui
