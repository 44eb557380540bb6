#include "ui/command_line/command_line.h"

#include <cstring>

#include "base/text.h"
#include "platform/platform.h"
#include "run/direct_export.h"
#include "ui/command_line/help_text.h"
#include "ui/command_line/windows_help.h"
#include "ui/rows.h"
#include "ui/words.h"

namespace zorep::command_line {
namespace {

using ui::Language;

constexpr char kHelpStart[] =
    "usage: zorep [--dialogs | --terminal] [SAVE]\n"
    "       zorep [--format=FORMAT] [--compare=OLDER] SAVE REPORT\n"
    "       zorep --help | --version\n"
    "\n"
    "Exports a save file of the game as a stage report.\n"
    "\n"
    "zorep [SAVE] asks for the names, as the Windows program's dialogs do:\n"
    "first for the save file (unless SAVE is given), then for the report's\n"
    "name (\".txt\" is added to any other ending).  On a terminal, Enter alone\n"
    "takes the proposed name, or cancels when there is none; the end of the\n"
    "input cancels.  Relative names are taken in the folder shown; ~, quotes\n"
    "and backslash-escaped blanks are understood.  The prompts go to standard\n"
    "error, in Japanese when the locale is Japanese.  zorep.ini in the working\n"
    "folder remembers the last save and report.  Without a remembered save,\n"
    "the game's Save00.dat is proposed, from the first Wine prefix that has\n"
    "the game installed: $WINEPREFIX alone when set, else ~/.wine, Steam's\n"
    "Proton prefixes, Lutris's, Heroic's and Bottles' (each also as a\n"
    "Flatpak).  Exit status: 1, whatever happened in the run.\n"
    "\n"
    "On Linux the names are asked for by prompts on the terminal, or by the\n"
    "desktop's own dialogs (shown by zenity, or by kdialog on KDE) when\n"
    "standard input is none of a terminal, a pipe and a file and a desktop\n"
    "session is there (DISPLAY or WAYLAND_DISPLAY is set): as when zorep is\n"
    "started from a menu or a file manager.  --dialogs and --terminal choose\n"
    "one or the other.  Exit status 3: the dialogs were wanted, and neither\n"
    "zenity nor kdialog is installed.\n"
    "\n";

constexpr char kHelpOptions[] =
    "  --dialogs        ask through the desktop's dialogs\n"
    "  --terminal       ask through prompts on the terminal\n"
    "  --hold           with the prompts, wait for Enter before ending\n";

constexpr auto kHelp = Joined(kHelpStart, kExportHelp, kFormatsHelp, kHelpOptions, kEndOptionsHelp);

constexpr char kHelpStartJapanese[] =
    "使い方: zorep [--dialogs | --terminal] [セーブ]\n"
    "        zorep [--format=形式] [--compare=古いセーブ] セーブ レポート\n"
    "        zorep --help | --version\n"
    "\n"
    "ゲームのセーブファイルから、ステージごとの成績のレポートを作ります。\n"
    "\n"
    "zorep [セーブ] は、Windows 版のダイアログと同じ順に名前を尋ねます。まず\n"
    "セーブファイル (セーブを指定したときは尋ねません)、次にレポートの名前です\n"
    "(名前が .txt で終わらなければ .txt を付けます)。端末では、何も入力せずに\n"
    "Enter を押すと提案された名前を使い、提案がなければ取り消します。入力の\n"
    "終わりも取り消しです。相対パスは表示されたフォルダーを基準にします。~、\n"
    "引用符、バックスラッシュを前に付けた空白も使えます。質問は標準エラー\n"
    "出力に、ロケールが日本語なら日本語で表示します。作業フォルダーの\n"
    "zorep.ini に前回のセーブとレポートの名前を記録します。記録がなければ、\n"
    "ゲームが入っている最初の Wine プレフィックスの Save00.dat を提案します。\n"
    "探す順は、$WINEPREFIX があればそれだけ、なければ ~/.wine、Steam の\n"
    "Proton のプレフィックス、Lutris、Heroic、Bottles (いずれも Flatpak 版を\n"
    "含む) です。終了ステータスは、何があっても 1 です。\n"
    "\n"
    "Linux では、端末のプロンプトか、デスクトップのダイアログ (zenity、KDE\n"
    "では kdialog が表示します) で名前を尋ねます。ダイアログを使うのは、標準\n"
    "入力が端末でもパイプでもファイルでもなく、デスクトップのセッションが\n"
    "あるとき (DISPLAY か WAYLAND_DISPLAY が設定されているとき) です。\n"
    "メニューやファイルマネージャーから起動したときがそうです。--dialogs と\n"
    "--terminal でどちらかを選べます。終了ステータス 3 は、ダイアログが\n"
    "必要なのに zenity も kdialog もインストールされていないことを表します。\n"
    "\n";

constexpr char kHelpOptionsJapanese[] =
    "  --dialogs      デスクトップのダイアログで尋ねます\n"
    "  --terminal     端末のプロンプトで尋ねます\n"
    "  --hold         プロンプトの最後に Enter を待ってから終了します\n";

constexpr auto kHelpJapanese = Joined(kHelpStartJapanese, kExportHelpJapanese, kFormatsHelpJapanese,
                                      kHelpOptionsJapanese, kEndOptionsHelpJapanese);

struct Words {
  const char* usage;          // the usage in one line
  const char* unknownOption;  // %s: the option
  const char* unknownFormat;  // %s: the format
  const char* extra;          // %s: the first argument too many
  const char* missing;        // the report's name is missing
  const char* missingFormat;  // %s: --format, without its value
  const char* missingOlder;   // %s: --compare, without its value
  const char* compareReport;  // --compare with the report
  const char* cannotPrint;    // --help or --version could not be written
};

constexpr Words kEnglish = {
    "usage: zorep [--dialogs | --terminal] [SAVE] | zorep [--format=FORMAT] [--compare=OLDER] "
    "SAVE REPORT | "
    "zorep --help",
    "unknown option \"%s\"",
    "unknown format \"%s\" (report, text, csv, json or html)",
    "extra argument \"%s\"",
    "--format needs SAVE and REPORT",
    "the option \"%s\" needs a value: report, text, csv, json or html",
    "the option \"%s\" needs a value: the older save file",
    "--compare needs a format that shows changes: text, csv, json or html",
    "the text could not be written to standard output",
};

constexpr Words kJapanese = {
    "使い方: zorep [--dialogs | --terminal] [セーブ] | zorep [--format=形式] "
    "[--compare=古いセーブ] セーブ レポート | "
    "zorep --help",
    "オプション \"%s\" は使えません",
    "形式 \"%s\" はありません (report、text、csv、json、html のどれかです)",
    "引数 \"%s\" は余分です",
    "--format にはセーブとレポートの名前が要ります",
    "オプション \"%s\" には値が要ります (report、text、csv、json、html のどれかです)",
    "オプション \"%s\" には値が要ります (比べる古いセーブファイルです)",
    "--compare は変化を表示できる形式 (text、csv、json、html) と使います",
    "標準出力に書き込めませんでした",
};

struct FormatRow {
  ReportFormat id;
  const char* text;  // its name on the command line
};

constexpr FormatRow kFormats[] = {
    {ReportFormat::kReport, "report"}, {ReportFormat::kText, "text"}, {ReportFormat::kCsv, "csv"},
    {ReportFormat::kJson, "json"},     {ReportFormat::kHtml, "html"},
};
static_assert(ui::EveryRowInPlace(kFormats));

// The usage of this system's program: on Windows without the Linux options.
const char* UsageOf(const Words& words) {
#if defined(_WIN32)
  return WindowsUsage(&words == &kJapanese ? Language::kJapanese : Language::kEnglish);
#else
  return words.usage;
#endif
}

int UsageError(const Words& words, ui::ShowLine show, const CommandLine& line) {
  ui::ErrorLine error(show);
  switch (line.misuse) {
    case Misuse::kUnknownOption:
      error.Pattern(words.unknownOption, line.culprit);
      break;
    case Misuse::kUnknownFormat:
      error.Pattern(words.unknownFormat, line.culprit);
      break;
    case Misuse::kExtraArgument:
      error.Pattern(words.extra, line.culprit);
      break;
    case Misuse::kMissingValue:
      error.Pattern(
          std::strcmp(line.culprit, "--compare") == 0 ? words.missingOlder : words.missingFormat,
          line.culprit);
      break;
    case Misuse::kCompareReport:
      error.Append(words.compareReport);
      break;
    case Misuse::kMissingOperands:
    case Misuse::kNone:
      error.Append(words.missing);
      break;
  }
  error.Append("; ").Append(UsageOf(words)).Show();
  return 2;
}

// Writes `text` to standard output; status 0, or 1 when it did not go out
// whole.  Without standard output, `show` shows `boxText` (`text` when null).
int Print(const Words& words, ui::ShowLine show, const char* text, const char* boxText = nullptr) {
  platform::File output = platform::OpenStandardStream(platform::StandardStream::kOutput);
  if (platform::IsOpen(output) && platform::WriteText(output, text, std::strlen(text))) {
    return 0;
  }
  if (!platform::IsOpen(output) && show != nullptr) {
    show(boxText != nullptr ? boxText : text, false);  // a program without a console: a box
    return 0;
  }
  ui::ErrorLine(show).Append(words.cannotPrint).Show();
  return 1;
}

// "-" is a standard stream (null), any other name a file.
const char* StreamOrName(const char* name) {
  return std::strcmp(name, "-") == 0 ? nullptr : name;
}

// Says why an export failed, naming `name` where the failure is about a file,
// or, after an export that `exported` the report, which copy was kept on the
// way; returns the exit status.
int ExportFailed(Language language, ui::ShowLine show, ExportFailure failure, const char* name,
                 bool exported = false) {
  if (exported) {
    failure = {Message::kCopyKept, platform::FileError::kNone, failure.kept};
  }
  ui::ErrorLine error(show);
  if (failure.message != Message::kOutputFailed) {
    error.Name(name).Append(": ");
  }
  // The message's lines, and the cause, on one line.
  const char* text = ui::TextOf(failure.message, language);
  // Japanese puts no blank between sentences.
  const char* const between = language == Language::kJapanese ? "" : " ";
  for (const char* end; (end = std::strchr(text, '\n')) != nullptr; text = end + 1) {
    error.Append(text, static_cast<std::size_t>(end - text)).Append(between);
  }
  error.Append(text);
  const char* const cause = ui::CauseOf(failure.cause, language);
  if (cause != nullptr) {
    error.Append(between).Append(cause);
  }
  if (failure.kept != nullptr) {
    error.Append(between).Append(ui::KeptLabelOf(language)).Name(failure.kept);
  }
  error.Show();
  return exported ? 0 : 1;
}

int Export(Language language, ui::ShowLine show, const CommandLine& line) {
  ExportFailure failure;
  SaveSummary summary;
  if (!ReadSaveForExport(StreamOrName(line.save), summary, failure)) {
    return ExportFailed(language, show, failure, line.save);
  }
  SaveSummary older;
  if (line.older != nullptr && !ReadSaveForExport(StreamOrName(line.older), older, failure)) {
    return ExportFailed(language, show, failure, line.older);
  }
  const ExportForm form = {line.format, line.older != nullptr ? &older : nullptr,
                           &ui::PageWordsOf(language)};
  if (!ExportSummary(summary, StreamOrName(line.save), StreamOrName(line.report), form, failure)) {
    return ExportFailed(language, show, failure, line.report);
  }
  return failure.kept == nullptr ? 0 : ExportFailed(language, show, failure, line.report, true);
}

// An option's value: "--name=VALUE", or "--name VALUE" (`separate`), the
// value then taken from the next argument.  True when `argument` is the
// option `name`; `value` is then null where the value is missing: nothing
// after the option, an empty value, or an option in the value's place.
bool TakeValue(const char* name, int argc, const char* const* argv, int& i, const char*& value,
               bool& separate) {
  const std::size_t length = std::strlen(name);
  const char* const argument = argv[i];
  if (std::strncmp(argument, name, length) != 0) {
    return false;
  }
  separate = argument[length] == '\0';
  if (separate) {
    const bool next = i + 1 < argc && !(argv[i + 1][0] == '-' && argv[i + 1][1] != '\0');
    value = next ? argv[++i] : nullptr;
    return true;
  }
  if (argument[length] != '=') {
    return false;
  }
  value = argument[length + 1] != '\0' ? argument + length + 1 : nullptr;
  return true;
}

CommandLine Misused(CommandLine line, Misuse misuse, const char* culprit) {
  line.action = Action::kUsageError;
  line.misuse = misuse;
  line.culprit = culprit;
  return line;
}

// The format named `name`; kCount for none.
ReportFormat FormatNamed(const char* name) {
  for (const FormatRow& row : kFormats) {
    if (std::strcmp(name, row.text) == 0) {
      return row.id;
    }
  }
  return ReportFormat::kCount;
}

// Takes the options of the asked run (--dialogs, --terminal, --hold) into
// `line`; false for any other argument.
bool TakeRunOption(const char* argument, CommandLine& line) {
  if (std::strcmp(argument, "--dialogs") == 0) {
    line.frontEnd = ui::FrontEndRequest::kDialogs;
  } else if (std::strcmp(argument, "--terminal") == 0) {
    line.frontEnd = ui::FrontEndRequest::kTerminal;
  } else if (std::strcmp(argument, "--hold") == 0) {
    line.hold = true;
  } else {
    return false;
  }
  return true;
}

// What the arguments held besides the options that `line` takes itself.
struct Scanned {
  const char* formatName = nullptr;
  bool formatSeparate = false;  // --format FORMAT, not --format=FORMAT
  const char* extra = nullptr;  // the first name past two
  int count = 0;                // the names
};

// Reads the arguments into `line` and `scanned`; false when `line` is
// already the answer (help, version, a misuse).
bool ScanArguments(int argc, const char* const* argv, CommandLine& line, Scanned& scanned) {
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const char* const argument = argv[i];
    const bool option = !optionsEnded && argument[0] == '-' && argument[1] != '\0';
    if (!option) {
      if (scanned.count == 2) {
        scanned.extra = argument;
      }
      if (scanned.count < kMostDroppedSaves) {
        line.names[line.nameCount++] = argument;
      }
      ++scanned.count;
    } else if (std::strcmp(argument, "--") == 0) {
      optionsEnded = true;
    } else if (std::strcmp(argument, "-h") == 0 || std::strcmp(argument, "--help") == 0) {
      line.action = Action::kHelp;
      return false;
    } else if (std::strcmp(argument, "-V") == 0 || std::strcmp(argument, "--version") == 0) {
      line.action = Action::kVersion;
      return false;
    } else if (TakeValue("--format", argc, argv, i, scanned.formatName, scanned.formatSeparate)) {
      if (scanned.formatName == nullptr) {
        line = Misused(line, Misuse::kMissingValue, "--format");
        return false;
      }
    } else if (bool separate = false; TakeValue("--compare", argc, argv, i, line.older, separate)) {
      if (line.older == nullptr) {
        line = Misused(line, Misuse::kMissingValue, "--compare");
        return false;
      }
    } else if (!TakeRunOption(argument, line)) {
      line = Misused(line, Misuse::kUnknownOption, argument);
      return false;
    }
  }
  return true;
}

}  // namespace

CommandLine Parse(int argc, const char* const* argv) {
  CommandLine line = {};
  line.action = Action::kRun;
  line.format = ReportFormat::kReport;
  line.frontEnd = ui::FrontEndRequest::kAutomatic;
  Scanned scanned;
  if (!ScanArguments(argc, argv, line, scanned)) {
    return line;
  }
  const int count = scanned.count;
  if (count > kMostDroppedSaves) {
    line.nameCount = 0;  // more than can be dropped at once: never a run for each
  }
  if (scanned.formatName != nullptr) {
    line.formatGiven = true;
    line.format = FormatNamed(scanned.formatName);
    if (line.format == ReportFormat::kCount) {
      // "--format SAVE REPORT", the format forgotten, leaves a name short.
      return scanned.formatSeparate && count < 2
                 ? Misused(line, Misuse::kMissingValue, "--format")
                 : Misused(line, Misuse::kUnknownFormat, scanned.formatName);
    }
    if (count < 2) {
      return Misused(line, Misuse::kMissingOperands, nullptr);
    }
  }
  if (line.older != nullptr && line.format == ReportFormat::kReport) {
    return Misused(line, Misuse::kCompareReport, nullptr);
  }
  if (scanned.extra != nullptr) {
    return Misused(line, Misuse::kExtraArgument, scanned.extra);
  }
  line.save = count > 0 ? line.names[0] : nullptr;
  if (count == 2) {
    line.action = Action::kExport;
    line.report = line.names[1];
  }
  return line;
}

void TakeDroppedSaves(CommandLine& line, bool dropping, bool (*isSave)(const char* path)) {
  const bool asked = line.frontEnd != ui::FrontEndRequest::kAutomatic;
  const bool names = line.action == Action::kExport ||
                     (line.action == Action::kUsageError && line.misuse == Misuse::kExtraArgument);
  if (!(dropping || asked) || line.formatGiven || line.older != nullptr || !names ||
      line.nameCount < 2) {
    return;
  }
  for (int i = 0; i < line.nameCount; ++i) {
    if (!isSave(line.names[i])) {
      return;
    }
  }
  line.action = Action::kRunEach;
  line.misuse = Misuse::kNone;
  line.culprit = nullptr;
  line.save = nullptr;
  line.report = nullptr;
}

int CarryOut(const CommandLine& line, const char* version, Language language, ui::ShowLine show) {
  const Words& words = language == Language::kJapanese ? kJapanese : kEnglish;
  switch (line.action) {
    case Action::kHelp:
#if defined(_WIN32)
      // The Windows programs' own help; the Linux one is not even in them.
      return Print(words, show, WindowsHelp(language), WindowsHelpBox(language));
#else
      return Print(words, show,
                   language == Language::kJapanese ? kHelpJapanese.data() : kHelp.data());
#endif
    case Action::kVersion: {
      char text[64];
      TextBuilder(text, sizeof text).Append("zorep ").Append(version).Append("\n");
      return Print(words, show, text);
    }
    case Action::kExport:
      return Export(language, show, line);
    case Action::kUsageError:
      return UsageError(words, show, line);
    case Action::kRun:
    case Action::kRunEach:
      break;
  }
  return 2;  // the run is not carried out here
}

}  // namespace zorep::command_line
