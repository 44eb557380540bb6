#include "ui/command_line/command_line.h"

#include <cstdio>
#include <cstring>

#include "ui/language.h"

namespace zorep::command_line {
namespace {

using ui::EnvironmentLanguage;
using ui::Language;

constexpr char kUsage[] = "usage: zorep [--help | --version]\n";

constexpr char kHelpJapanese[] =
    "usage: zorep [--help | --version]\n"
    "\n"
    "ゲームのセーブファイルを、Shift-JIS の固定桁のステージ一覧に書き出します。\n"
    "Windows 版のダイアログと同じ順に、端末でまずセーブファイルを、次に一覧の\n"
    "ファイル名を尋ねます (名前が .txt で終わらなければ .txt を付けます)。\n"
    "空欄のまま Enter で提案どおりの名前を使い、提案がなければ取り消します。\n"
    "入力の終わりも取り消しです。相対的な名前は表示されたフォルダーから探し、\n"
    "~、引用符、バックスラッシュで区切った空白も解釈します。問いかけは標準\n"
    "エラー出力に、ロケールが日本語なら日本語で出ます。\n"
    "\n"
    "作業フォルダーの zorep.ini に前回のセーブと一覧の名前を記録します。記録が\n"
    "なければ、ゲームが入っている最初の Wine プレフィックスの Save00.dat を\n"
    "提案します: $WINEPREFIX があればそれだけ、なければ ~/.wine、Steam の\n"
    "Proton のプレフィックス、Lutris と Bottles のプレフィックスの順です。\n"
    "\n"
    "終了ステータス: 実行後は何があっても 1、--help と --version は 0、\n"
    "誤った引数は 2 です。\n"
    "\n"
    "  --help     この説明を表示して終了します\n"
    "  --version  バージョンを表示して終了します\n";

constexpr char kHelp[] =
    "usage: zorep [--help | --version]\n"
    "\n"
    "Exports a save file of the game as a fixed-column stage report in\n"
    "Shift-JIS.  zorep asks on the terminal, as the Windows program's dialogs\n"
    "do, first for the save file, then for the report's name (\".txt\" is\n"
    "added to any other ending).  Enter alone takes the proposed name, or\n"
    "cancels when there is none; the end of the input cancels.  Relative\n"
    "names are taken in the folder shown; ~, quotes and backslash-escaped\n"
    "blanks are understood.  The prompts go to standard error, in Japanese\n"
    "when the locale is Japanese.\n"
    "\n"
    "zorep.ini in the working folder remembers the last save and report.\n"
    "Without a remembered save, the game's Save00.dat is proposed, from the\n"
    "first Wine prefix that has the game installed: $WINEPREFIX alone when\n"
    "set, else ~/.wine, Steam's Proton prefixes, Lutris's and Bottles'.\n"
    "\n"
    "Exit status: 1 after a run, whatever happened in it; 0 for --help and\n"
    "--version; 2 for a wrong argument.\n"
    "\n"
    "  --help     show this text and end\n"
    "  --version  show the version and end\n";

}  // namespace

bool AnswerCommandLine(int argc, char** argv, const char* version, int& status) {
  if (argc <= 1) {
    return false;
  }
  const bool japanese = EnvironmentLanguage() == Language::kJapanese;
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(japanese ? kHelpJapanese : kHelp, stdout);
    status = 0;
  } else if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::fputs("zorep ", stdout);
    std::fputs(version, stdout);
    std::fputs("\n", stdout);
    status = 0;
  } else {
    std::fprintf(
        stderr,
        japanese ? "zorep: 引数 \"%s\" は使えません。%s" : "zorep: unknown argument \"%s\"; %s",
        argv[1], kUsage);
    status = 2;
  }
  return true;
}

}  // namespace zorep::command_line
