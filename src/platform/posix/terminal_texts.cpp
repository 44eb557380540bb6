/*
 * Gives each line of the run's code page 932 texts a UTF-8 form in Japanese or English, picks the
 * language from the locale variables, and holds the terminal's own prompt texts for both
 * languages. The table is built at compile time. PartOf cuts each row's key out of one of the
 * run's texts, so a row points into that text rather than holding a copy. ShownLine finds a line
 * by comparing its length and then its bytes with each row in turn. LanguageOf and WordsOf are
 * independent of the table; the terminal interface combines all three.
 */
#include "platform/posix/terminal_texts.h"

#include <cstring>

#include "run/run_texts.h"

namespace zorep::platform {
namespace {

// One line of the run's texts, in code page 932, and how the terminal
// shows it in each language.
struct TextLine {
  const char* cp932;  // not terminated: a part of one of the run's texts
  // The key's byte count, which is needed because `cp932` has no terminator; ShownLine compares it
  // before it compares any bytes.
  std::size_t length;
  const char* japanese;
  const char* english;
};

// A span of a text, given as its start and its byte count, with no terminator of its own.
struct Part {
  const char* text;
  std::size_t length;
};

// The part `index` of `text`, parts being separated by `separator`.
constexpr Part PartOf(const char* text, int index, char separator) {
  // Skipping does not stop at the end of the text, so the text must hold at least `index`
  // separators. For a filter the separator is NUL, so the walk crosses the NULs between entries.
  // For example, PartOf("ab\ncd", 1, '\n') skips to 'c' and returns {"cd", 2}.
  for (; index > 0; --index) {
    while (*text != separator) {
      ++text;
    }
    ++text;
  }
  std::size_t length = 0;
  // A part also ends at the text's terminator, so the last line of a text with no LF after it is
  // still whole.
  while (text[length] != separator && text[length] != '\0') {
    ++length;
  }
  return {text, length};
}

constexpr TextLine Row(Part part, const char* japanese, const char* english) {
  return {part.text, part.length, japanese, english};
}

// With the default index, this is the first line, which is the whole text when the text has a
// single line.
constexpr Part Line(const char* text, int index = 0) {
  return PartOf(text, index, '\n');
}

// A filter's parts are separated by NUL; the even ones are shown.
constexpr Part FilterEntry(const char* filter, int index) {
  // Index 2 is the third part, the second entry's shown name, because it skips the first entry's
  // name and its pattern.
  return PartOf(filter, index, '\0');
}

// Every line of every text that the run hands the terminal.
constexpr TextLine kTextLines[] = {
    Row(Line(kOpenTitle), "ザンテロス データ出力プログラム - 入力ファイル選択",
        "Zanteros data export - choose the save file"),
    Row(Line(kSaveTitle), "ザンテロス データ出力プログラム - 出力ファイル選択",
        "Zanteros data export - choose the report file"),
    Row(FilterEntry(kOpenFilter, 0), "ザンテロス セーブデータ (*.dat)",
        "Zanteros save data (*.dat)"),
    Row(FilterEntry(kSaveFilter, 0), "テキストファイル (*.txt)", "Text files (*.txt)"),
    Row(FilterEntry(kSaveFilter, 2), "すべてのファイル (*.*)", "All files (*.*)"),
    Row(Line(kNotSaveFileText), "ザンテロスのセーブデータではありません。",
        "This is not a Zanteros save file."),
    Row(Line(kReplaceExtendedText, 0), "名前の末尾に .txt を付けたファイルが既に存在します。",
        "The name with .txt added at its end already exists."),
    Row(Line(kReplaceExtendedText, 1), "上書きしますか?", "Replace it?"),
    Row(Line(kCannotCreateText), "レポートファイルを作成できませんでした。",
        "The report file could not be created."),
    Row(Line(kWriteFailedText, 0), "レポートファイルを最後まで書き込めませんでした。",
        "The report file could not be written to its end."),
    Row(Line(kWriteFailedText, 1), "書きかけのファイルは削除しました。",
        "The unfinished file has been removed."),
    Row(Line(kCannotOpenSaveText), "セーブファイルを開けませんでした。",
        "The save file could not be opened."),
    Row(Line(kMissingCause), "ファイルまたはフォルダーが見つかりません。",
        "No such file or folder."),
    Row(Line(kNoAccessCause), "アクセスが拒否されました。", "Access was denied."),
    Row(Line(kInUseCause), "ファイルは別のプログラムが使用中です。",
        "Another program is using the file."),
    Row(Line(kNoSpaceCause), "ディスクの空き容量が足りません。",
        "There is not enough space on the disk."),
    Row(Line(kNotRegularFileCause), "通常のファイルではありません。",
        "This is not a regular file."),
    Row(Line(kNameTooLongCause), "ファイル名が長すぎます。", "The file name is too long."),
};

}  // namespace

// An empty variable counts as unset, just like a null one. For example, if LC_ALL is "C" and LANG
// is "ja_JP.UTF-8", the result is English. If LC_ALL is "" and LC_MESSAGES is null, LANG decides.
Language LanguageOf(const char* lcAll, const char* lcMessages, const char* lang) {
  const auto isSet = [](const char* variable) {
    return variable != nullptr && variable[0] != '\0';
  };
  const char* locale = isSet(lcAll) ? lcAll : isSet(lcMessages) ? lcMessages : lang;
  // `locale[1]` is read only after `locale[0]` is 'j', so a one-letter name stops at its
  // terminator.
  return isSet(locale) && locale[0] == 'j' && locale[1] == 'a' ? Language::kJapanese
                                                               : Language::kEnglish;
}

// This is a linear scan, and the first matching row wins. Checking the length first keeps memcmp
// inside both spans. It also means a line that is only the start of a row's key does not match.
const char* ShownLine(const char* line, std::size_t length, Language language) {
  for (const TextLine& row : kTextLines) {
    if (row.length == length && std::memcmp(row.cp932, line, length) == 0) {
      return language == Language::kJapanese ? row.japanese : row.english;
    }
  }
  return nullptr;
}

const TerminalWords& WordsOf(Language language) {
  // Built once, on the first call; the reference stays valid for the whole program. The order of
  // %s and %u in `wrote` must match the path, then the byte count that ReportWritten passes.
  static const TerminalWords kJapanese = {
      .proposed = "提案: %s\n",
      .folder = "フォルダー: %s\n",
      .askWithProposal = "ファイル名 (空欄のまま Enter で提案どおり): ",
      .askToCancel = "ファイル名 (空欄のまま Enter で取り消し): ",
      .tooLong = "名前が長すぎます (4095 バイトまで)。\n",
      .hasNul = "入力に NUL 文字が含まれています。もう一度入力してください。\n",
      .isFolder = "%s はフォルダーです。ファイル名を入力してください。\n",
      .noSuchFile = "%s: ファイルが見つかりません。\n",
      .exists = "%s は既に存在します。\n",
      .replace = "上書きしますか? [y/N]: ",
      .wrote = "%s に書き込みました (%u バイト)。\n",
  };
  static const TerminalWords kEnglish = {
      .proposed = "Proposed: %s\n",
      .folder = "Folder: %s\n",
      .askWithProposal = "File name (empty: proposed): ",
      .askToCancel = "File name (empty: cancel): ",
      .tooLong = "The name is too long (4095 bytes at most).\n",
      .hasNul = "The answer holds a NUL byte; type it again.\n",
      .isFolder = "%s is a folder; give a file name.\n",
      .noSuchFile = "%s: no such file.\n",
      .exists = "%s already exists.\n",
      .replace = "Replace it? [y/N]: ",
      .wrote = "Wrote %s (%u bytes).\n",
  };
  // Every language other than Japanese gets the English words.
  return language == Language::kJapanese ? kJapanese : kEnglish;
}

}  // namespace zorep::platform
