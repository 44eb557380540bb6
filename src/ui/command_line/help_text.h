// The parts of the help that the Linux and the Windows programs share,
// each held once, and the joining of parts into one text at compile time.
#pragma once

#include <array>
#include <cstddef>

namespace zorep::command_line {

// `parts`, one after the other, as one terminated text.
template <std::size_t... Sizes>
constexpr std::array<char, (Sizes + ...) - sizeof...(Sizes) + 1> Joined(
    const char (&... parts)[Sizes]) {
  // The size is the sum of the parts' sizes less one for each part, since each literal's size
  // counts its terminator, plus one for the single terminator; for "abc" and "de" (sizes 4 and 3)
  // that is 4 + 3 - 2 + 1 = 6, holding "abcde" and '\0'.
  std::array<char, (Sizes + ...) - sizeof...(Sizes) + 1> text{};
  // The next free index; once every part is copied it equals the sum of the parts' lengths without
  // terminators, which is the array's last index.
  std::size_t at = 0;
  // Each call copies one part after the text already joined; the fold below calls it once per
  // part, left to right, so the parts keep the order they are given in.
  const auto append = [&](const char* part, std::size_t size) {
    // Stopping at i + 1 < size leaves out each part's own terminator, so no null lands between
    // parts; a part that is just "" (size 1) adds nothing.
    for (std::size_t i = 0; i + 1 < size; ++i) {
      text[at++] = part[i];
    }
  };
  (append(parts, Sizes), ...);
  // `at` is size - 1 here, so this writes into the last element and the result is always
  // terminated.
  text[at] = '\0';
  // The function is constexpr and is used in constexpr initializers, so the joining costs nothing
  // at run time and the result is a constant array.
  return text;
}

// What the export for scripts does, and its exit status.
inline constexpr char kExportHelp[] =
    "zorep [--format=FORMAT] SAVE REPORT writes the report of SAVE to REPORT,\n"
    "exactly that name, and asks nothing: an existing file is replaced, and\n"
    "\"-\" is standard output; \"-\" as SAVE reads the save from standard input\n"
    "(at most 1 MiB).  zorep.ini is neither read nor written.  Exit\n"
    "status: 0 when the report is complete; 1 when anything failed, with one\n"
    "line on standard error that says why; 2 for a wrong command line.\n"
    "\n";
// The Japanese parts fill the same slots of a join as their English counterparts; their sizes
// count the bytes of the encoded text, not characters.
inline constexpr char kExportHelpJapanese[] =
    "zorep [--format=形式] セーブ レポート は、セーブのレポートを、何も尋ねずに\n"
    "その名前のとおりに書き出します。既にあるファイルは置き換え、\"-\" は標準\n"
    "出力です。セーブを \"-\" にすると標準入力から読みます (1 MiB まで)。\n"
    "zorep.ini は読みも書きもしません。終了ステータスは、レポートを\n"
    "最後まで書けたら 0、失敗したら 1 (理由を標準エラー出力に 1 行で表示)、\n"
    "コマンドラインの誤りは 2 です。\n"
    "\n";

// The formats, --compare, and the options of the export.
inline constexpr char kFormatsHelp[] =
    "Formats:\n"
    "  report  the fixed-column report in Shift-JIS, as the dialogs write it\n"
    "          (the default)\n"
    "  text    the same lines in UTF-8\n"
    "  csv     a table for spreadsheets, in UTF-8: one row for each stage\n"
    "  json    one JSON object: \"saved_at\", the save's time as the CSV has it\n"
    "          with T for the blank (\"2001-11-28T23:59:58\", local time);\n"
    "          \"total_carried_over_days\"; \"stages\", the 62 stages in order, each\n"
    "          with \"stage\", \"title\" and the six values by the CSV's names\n"
    "  html    a page to look at and share: the values in a table, with bars\n"
    "\n"
    "--compare=OLDER adds what changed from the save OLDER to SAVE, stage by\n"
    "stage, to text, csv (six more columns), json (a \"change\" object for each\n"
    "stage) and html; not to report, whose form is fixed.\n"
    "\n"
    "Options:\n"
    "  --format=FORMAT  the form of the report written to REPORT\n"
    "  --compare=OLDER  show what changed since the save OLDER\n";
// No blank line at the end: kEndOptionsHelp follows it directly in a join and continues its list
// under the options heading.
inline constexpr char kFormatsHelpJapanese[] =
    "形式:\n"
    "  report  Shift-JIS の固定幅のレポート。ダイアログで作るものと同じです\n"
    "          (指定しないときはこれです)\n"
    "  text    同じ行を UTF-8 で\n"
    "  csv     表計算ソフト向けの表 (UTF-8)。1 ステージ 1 行です\n"
    "  json    JSON オブジェクト 1 つ。\"saved_at\" はセーブの日時で、CSV と同じ\n"
    "          文字列の空白を T にしたもの (\"2001-11-28T23:59:58\"、ローカル時刻)、\n"
    "          \"total_carried_over_days\" は合計、\"stages\" は 62 ステージの配列で、\n"
    "          各ステージは \"stage\"、\"title\" と CSV と同じ名前の 6 つの値を持ちます\n"
    "  html    見て共有するためのページ。値の表と棒グラフです\n"
    "\n"
    "--compare=古いセーブ は、古いセーブからの変化をステージごとに加えます。\n"
    "text、csv (6 列が増えます)、json (各ステージに \"change\")、html で使え、\n"
    "形式が決まっている report では使えません。\n"
    "\n"
    "オプション:\n"
    "  --format=形式  レポートの形式\n"
    "  --compare=古いセーブ  古いセーブからの変化を加えます\n";

// The options every program has, last.
inline constexpr char kEndOptionsHelp[] =
    "  -h, --help       show this text and end\n"
    "  -V, --version    show the version and end\n"
    "  --               the end of the options\n";
// The options are aligned by display columns with a Japanese character taking two: "  --format=形式
// " is 2 + 9 + 4 + 2 = 17 columns, like "  -h, --help     " (2 + 10 + 5).
inline constexpr char kEndOptionsHelpJapanese[] =
    "  -h, --help     この説明を表示して終了します\n"
    "  -V, --version  バージョンを表示して終了します\n"
    "  --             オプションの終わり\n";

}  // namespace zorep::command_line
