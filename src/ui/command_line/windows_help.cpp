#include "ui/command_line/windows_help.h"

namespace zorep::command_line {
namespace {

constexpr char kHelp[] =
    "usage: zorep [SAVE]\n"
    "       zorep [--format=FORMAT] [--compare=OLDER] SAVE REPORT\n"
    "       zorep --help | --version\n"
    "\n"
    "Exports a save file of the game as a stage report.\n"
    "\n"
    "zorep [SAVE] shows the dialogs: first the open dialog for the save file\n"
    "(unless SAVE is given), then the save dialog for the report's name\n"
    "(\".txt\" is added to any other ending).  Saves dropped on zorep.exe each\n"
    "get a run of their own.  zorep.ini in the working folder remembers the\n"
    "last save and report; without a remembered save, the game's Save00.dat\n"
    "is proposed.  Exit status: 1, whatever happened in the run.\n"
    "\n"
    "zorep [--format=FORMAT] SAVE REPORT writes the report of SAVE to REPORT,\n"
    "exactly that name, and asks nothing: an existing file is replaced, and\n"
    "\"-\" is standard output; \"-\" as SAVE reads the save from standard input\n"
    "(at most 1 MiB).  zorep.ini is neither read nor written.  Exit\n"
    "status: 0 when the report is complete; 1 when anything failed, with one\n"
    "line on standard error that says why; 2 for a wrong command line.\n"
    "\n"
    "In a command prompt, PowerShell or a batch file, type zorep: that runs\n"
    "zorep.com, the console program beside zorep.exe, which the console waits\n"
    "for, with its exit status.  A report to \"-\" shows in the console as text\n"
    "whatever the console's code page; to a file or a pipe it is written as\n"
    "the format's bytes.  zorep.exe is the program to start from Explorer and\n"
    "to drop saves on.\n"
    "\n"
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
    "  --compare=OLDER  show what changed since the save OLDER\n"
    "  -h, --help       show this text and end\n"
    "  -V, --version    show the version and end\n"
    "  --               the end of the options\n";

constexpr char kHelpJapanese[] =
    "使い方: zorep [セーブ]\n"
    "        zorep [--format=形式] [--compare=古いセーブ] セーブ レポート\n"
    "        zorep --help | --version\n"
    "\n"
    "ゲームのセーブファイルから、ステージごとの成績のレポートを作ります。\n"
    "\n"
    "zorep [セーブ] はダイアログを表示します。まず開くダイアログでセーブ\n"
    "ファイルを (セーブを指定したときは尋ねません)、次に保存のダイアログで\n"
    "レポートの名前を尋ねます (名前が .txt で終わらなければ .txt を付けます)。\n"
    "zorep.exe にドロップしたセーブは、1 つずつ順に処理します。作業フォルダーの\n"
    "zorep.ini に前回のセーブとレポートの名前を記録します。記録がなければ、\n"
    "ゲームの Save00.dat を提案します。終了ステータスは、何があっても 1 です。\n"
    "\n"
    "zorep [--format=形式] セーブ レポート は、セーブのレポートを、何も尋ねずに\n"
    "その名前のとおりに書き出します。既にあるファイルは置き換え、\"-\" は標準\n"
    "出力です。セーブを \"-\" にすると標準入力から読みます (1 MiB まで)。\n"
    "zorep.ini は読みも書きもしません。終了ステータスは、レポートを\n"
    "最後まで書けたら 0、失敗したら 1 (理由を標準エラー出力に 1 行で表示)、\n"
    "コマンドラインの誤りは 2 です。\n"
    "\n"
    "コマンド プロンプト、PowerShell、バッチファイルでは zorep と入力します。\n"
    "zorep.exe の隣の zorep.com (コンソール プログラム) が動き、コンソールは\n"
    "その終了を待って終了ステータスを受け取ります。\"-\" に書いたレポートは、\n"
    "コンソールのコードページにかかわらず文字として表示します。ファイルや\n"
    "パイプには形式のとおりのバイトを書きます。エクスプローラーから起動する\n"
    "ときやセーブをドロップするときは zorep.exe を使います。\n"
    "\n"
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
    "  --compare=古いセーブ  古いセーブからの変化を加えます\n"
    "  -h, --help     この説明を表示して終了します\n"
    "  -V, --version  バージョンを表示して終了します\n"
    "  --             オプションの終わり\n";

constexpr char kUsage[] =
    "usage: zorep [SAVE] | zorep [--format=FORMAT] [--compare=OLDER] SAVE REPORT | zorep --help";
constexpr char kUsageJapanese[] =
    "使い方: zorep [セーブ] | zorep [--format=形式] [--compare=古いセーブ] セーブ レポート | "
    "zorep --help";

constexpr char kBox[] =
    "zorep exports a save file of the game as a stage report.\n"
    "\n"
    "Start zorep.exe, or drop save files on it: its dialogs ask for\n"
    "the save file and for the report's name.\n"
    "\n"
    "For scripts, in a command prompt or PowerShell in this folder:\n"
    "    zorep --format=csv SAVE REPORT\n"
    "(formats: report, text, csv, json, html).  There, zorep --help\n"
    "shows the whole help.\n";

constexpr char kBoxJapanese[] =
    "zorep は、ゲームのセーブファイルからステージごとの成績の\n"
    "レポートを作ります。\n"
    "\n"
    "zorep.exe を起動するか、セーブファイルをドロップすると、\n"
    "ダイアログでセーブファイルとレポートの名前を尋ねます。\n"
    "\n"
    "スクリプトでは、このフォルダーでコマンド プロンプトか\n"
    "PowerShell を開いて次のように入力します。\n"
    "    zorep --format=csv セーブ レポート\n"
    "(形式: report、text、csv、json、html)。そこで zorep --help と\n"
    "入力すると、説明の全体を表示します。\n";

}  // namespace

const char* WindowsHelp(ui::Language language) {
  return language == ui::Language::kJapanese ? kHelpJapanese : kHelp;
}

const char* WindowsUsage(ui::Language language) {
  return language == ui::Language::kJapanese ? kUsageJapanese : kUsage;
}

const char* WindowsHelpBox(ui::Language language) {
  return language == ui::Language::kJapanese ? kBoxJapanese : kBox;
}

}  // namespace zorep::command_line
