/*
 * Holds the Windows programs' help in English and Japanese and gives out one of three texts by
 * language: the whole help, a one-line usage and a short box text. The whole help is joined at
 * compile time from this file's Windows-only parts and help_text.h's shared parts, in a fixed
 * order: start, export, console, formats, end options. Each getter returns a pointer to constant
 * storage of static duration, which the caller may keep and must not free. Any language other than
 * Japanese gets English.
 */
#include "ui/command_line/windows_help.h"

#include "ui/command_line/help_text.h"

namespace zorep::command_line {
namespace {

// Ends with a blank line, so that the export text that follows it in the join starts a paragraph
// of its own.
constexpr char kHelpStart[] =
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
    "\n";

// Sits between the export text and the formats in kHelp, since it speaks of running the export
// from a console.
constexpr char kHelpConsole[] =
    "In a command prompt, PowerShell or a batch file, type zorep: that runs\n"
    "zorep.com, the console program beside zorep.exe, which the console waits\n"
    "for, with its exit status.  A report to \"-\" shows in the console as text\n"
    "whatever the console's code page; to a file or a pipe it is written as\n"
    "the format's bytes.  zorep.exe is the program to start from Explorer and\n"
    "to drop saves on.\n"
    "\n";

// The arguments' order is the output's order; kFormatsHelp ends with its options heading and
// kEndOptionsHelp continues that list, so those two must stay adjacent and last.
constexpr auto kHelp = Joined(kHelpStart, kExportHelp, kHelpConsole, kFormatsHelp, kEndOptionsHelp);

constexpr char kHelpStartJapanese[] =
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
    "\n";

constexpr char kHelpConsoleJapanese[] =
    "コマンド プロンプト、PowerShell、バッチファイルでは zorep と入力します。\n"
    "zorep.exe の隣の zorep.com (コンソール プログラム) が動き、コンソールは\n"
    "その終了を待って終了ステータスを受け取ります。\"-\" に書いたレポートは、\n"
    "コンソールのコードページにかかわらず文字として表示します。ファイルや\n"
    "パイプには形式のとおりのバイトを書きます。エクスプローラーから起動する\n"
    "ときやセーブをドロップするときは zorep.exe を使います。\n"
    "\n";

// The same order as kHelp, so that both languages show the same sections.
constexpr auto kHelpJapanese = Joined(kHelpStartJapanese, kExportHelpJapanese, kHelpConsoleJapanese,
                                      kFormatsHelpJapanese, kEndOptionsHelpJapanese);

// No line end: this text closes the message about a wrong command line.
constexpr char kUsage[] =
    "usage: zorep [SAVE] | zorep [--format=FORMAT] [--compare=OLDER] SAVE REPORT | zorep --help";
constexpr char kUsageJapanese[] =
    "使い方: zorep [セーブ] | zorep [--format=形式] [--compare=古いセーブ] セーブ レポート | "
    "zorep --help";

// Must stay within kMostHelpBoxLines (12) lines of at most kMostHelpColumns (78) columns each;
// this text has 9 lines.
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

// Eleven lines, within the twelve allowed; each Japanese character counts as two columns against
// the 78.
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
  // data() of a namespace-scope constexpr array, terminated by Joined, so the pointer stays valid
  // for the program's life.
  return language == ui::Language::kJapanese ? kHelpJapanese.data() : kHelp.data();
}

const char* WindowsUsage(ui::Language language) {
  return language == ui::Language::kJapanese ? kUsageJapanese : kUsage;
}

const char* WindowsHelpBox(ui::Language language) {
  return language == ui::Language::kJapanese ? kBoxJapanese : kBox;
}

}  // namespace zorep::command_line
