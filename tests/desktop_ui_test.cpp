// The desktop's dialogs on Linux: the command lines given to zenity and
// kdialog, the choice of the tool and of the front end, and what the front
// end makes of each way a tool can end.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/path.h"
#include "support/test_support.h"
#include "ui/desktop/desktop_ui.h"
#include "ui/desktop/desktop_words.h"
#include "ui/desktop/dialog_commands.h"
#include "ui/desktop/display.h"
#include "ui/front_end.h"

namespace zorep::desktop {
namespace {

using platform::FileError;
using Arguments = std::vector<std::string>;

// Walks the command's null-terminated argument array into strings; the EXPECT checks that Count
// agrees with where the terminator stands.
Arguments ArgumentsOf(const Command& command) {
  Arguments arguments;
  for (const char* const* argument = command.Arguments(); *argument != nullptr; ++argument) {
    arguments.emplace_back(*argument);
  }
  EXPECT_EQ(arguments.size(), command.Count());
  return arguments;
}

// Brackets each argument so a failure shows where one ends, e.g. [--title] [T] rather than
// [--title T], and an empty argument shows as [].
std::string Joined(const Arguments& arguments) {
  std::string text;
  for (const std::string& argument : arguments) {
    text += "[" + argument + "] ";
  }
  return text;
}

// The titles are repeated literally, so any change to the words in src/ui/words.cpp shows up as a
// failing comparison.
constexpr const char* kOpenJa = "ザンテロス データ出力プログラム - 入力ファイル選択";
constexpr const char* kSaveJa = "ザンテロス データ出力プログラム - 出力ファイル選択";
constexpr const char* kOpenEn = "Zanteros data export - choose the save file";
constexpr const char* kSaveEn = "Zanteros data export - choose the report file";

// Each case fixes where the chooser opens: a proposal is given as the file itself, and a folder
// gets a trailing / so the tool opens inside it. With neither, zenity leaves out --filename, while
// kdialog needs a start and gets the current folder. A folder of "" or null both mean none, and a
// proposal wins over a folder, as in the zenity save case with /w.
TEST(DialogCommands, FileChoosersOfEachTool) {
  struct Case {
    const char* name;
    Tool tool;
    FileDialog dialog;
    const char* proposal;
    const char* folder;
    Language language;
    Arguments expected;
  } const cases[] = {
      {"zenity, open, proposal",
       Tool::kZenity,
       FileDialog::kOpenSave,
       "/g/save/Save00.dat",
       "",
       Language::kEnglish,
       {"/usr/bin/zenity", "--file-selection", std::string("--title=") + kOpenEn,
        "--filename=/g/save/Save00.dat",
        "--file-filter=Zanteros save data (*.dat) | *.[dD][aA][tT]"}},
      {"zenity, open, folder",
       Tool::kZenity,
       FileDialog::kOpenSave,
       "",
       "/home/u/my games",
       Language::kJapanese,
       {"/usr/bin/zenity", "--file-selection", std::string("--title=") + kOpenJa,
        "--filename=/home/u/my games/",
        "--file-filter=ザンテロス セーブデータ (*.dat) | *.[dD][aA][tT]"}},
      {"zenity, open, neither",
       Tool::kZenity,
       FileDialog::kOpenSave,
       "",
       nullptr,
       Language::kEnglish,
       {"/usr/bin/zenity", "--file-selection", std::string("--title=") + kOpenEn,
        "--file-filter=Zanteros save data (*.dat) | *.[dD][aA][tT]"}},
      {"zenity, save, proposal",
       Tool::kZenity,
       FileDialog::kSaveReport,
       "/r/report.txt",
       "/w",
       Language::kJapanese,
       {"/usr/bin/zenity", "--file-selection", "--save", "--confirm-overwrite",
        std::string("--title=") + kSaveJa, "--filename=/r/report.txt",
        "--file-filter=テキストファイル (*.txt) | *.[tT][xX][tT]",
        "--file-filter=すべてのファイル (*.*) | *"}},
      {"zenity, save, root folder",
       Tool::kZenity,
       FileDialog::kSaveReport,
       "",
       "/",
       Language::kEnglish,
       {"/usr/bin/zenity", "--file-selection", "--save", "--confirm-overwrite",
        std::string("--title=") + kSaveEn, "--filename=/",
        "--file-filter=Text files (*.txt) | *.[tT][xX][tT]", "--file-filter=All files (*.*) | *"}},
      {"kdialog, open, proposal",
       Tool::kKdialog,
       FileDialog::kOpenSave,
       "/g/save/Save00.dat",
       "",
       Language::kEnglish,
       {"/usr/bin/kdialog", "--title", kOpenEn, "--getopenfilename", "/g/save/Save00.dat",
        "Zanteros save data (*.[dD][aA][tT])"}},
      {"kdialog, open, neither",
       Tool::kKdialog,
       FileDialog::kOpenSave,
       "",
       "",
       Language::kJapanese,
       {"/usr/bin/kdialog", "--title", kOpenJa, "--getopenfilename", ".",
        "ザンテロス セーブデータ (*.[dD][aA][tT])"}},
      {"kdialog, save, folder",
       Tool::kKdialog,
       FileDialog::kSaveReport,
       "",
       "/home/u",
       Language::kJapanese,
       {"/usr/bin/kdialog", "--title", kSaveJa, "--getsavefilename", "/home/u/",
        "テキストファイル (*.[tT][xX][tT])\nすべてのファイル (*)"}},
      {"kdialog, save, proposal",
       Tool::kKdialog,
       FileDialog::kSaveReport,
       "/r/report.txt",
       "",
       Language::kEnglish,
       {"/usr/bin/kdialog", "--title", kSaveEn, "--getsavefilename", "/r/report.txt",
        "Text files (*.[tT][xX][tT])\nAll files (*)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Command command;
    // zenity takes one --file-filter per filter, as text | glob; kdialog takes them all in one
    // argument, each text with its glob in place of the pattern in parentheses, joined by LF, so
    // All files (*.*) becomes All files (*).
    ChooserCommand(c.tool, c.tool == Tool::kZenity ? "/usr/bin/zenity" : "/usr/bin/kdialog",
                   c.dialog, c.proposal, c.folder, c.language, command);
    // Every case here must fit; a command that overflowed would be refused whole, as the test of
    // the longest path shows.
    EXPECT_TRUE(command.Fits());
    EXPECT_EQ(Joined(ArgumentsOf(command)), Joined(c.expected));
  }
}

// The kind of box follows the message: kNotSaveFile is a warning (zenity) or a sorry box
// (kdialog), and the failures are errors. The text is the file name, a blank line, the message,
// then a cause line and a Kept: line when they exist; with no file name only the message is shown.
TEST(DialogCommands, MessagesAndTheQuestionOfEachTool) {
  struct Case {
    const char* name;
    Tool tool;
    bool question;  // Question::kReplaceExtended about `notice.file`, else `notice`
    Notice notice;
    Language language;
    Arguments expected;
  } const cases[] = {
      {"zenity, not a save",
       Tool::kZenity,
       false,
       {Message::kNotSaveFile, FileError::kNone, "/s/other.dat"},
       Language::kJapanese,
       {"zenity", "--warning", std::string("--title=") + kOpenJa, "--no-markup",
        "--text=/s/other.dat\n\nザンテロスのセーブデータではありません。"}},
      {"zenity, cannot create, full disk",
       Tool::kZenity,
       false,
       {Message::kCannotCreate, FileError::kNoSpace, "/r/report.txt"},
       Language::kEnglish,
       {"zenity", "--error", std::string("--title=") + kSaveEn, "--no-markup",
        "--text=/r/report.txt\n\nThe report file could not be created.\n"
        "There is not enough space on the disk."}},
      {"zenity, write failed, cause unnamed, a copy kept",
       Tool::kZenity,
       false,
       {Message::kWriteFailed, FileError::kOther, "/r/report.txt", "/r/report.bak"},
       Language::kEnglish,
       {"zenity", "--error", std::string("--title=") + kSaveEn, "--no-markup",
        "--text=/r/report.txt\n\nThe report file could not be written to its end.\n"
        "The unfinished file has been removed.\nKept: /r/report.bak"}},
      {"zenity, replace question",
       Tool::kZenity,
       true,
       {Message::kCount, FileError::kNone, "/r/report.txt"},
       Language::kJapanese,
       {"zenity", "--question", "--default-cancel", std::string("--title=") + kSaveJa,
        "--no-markup",
        "--text=/r/report.txt\n\n名前の末尾に .txt を付けたファイルが既に存在します。\n"
        "上書きしますか？"}},
      {"kdialog, not a save, no name",
       Tool::kKdialog,
       false,
       {Message::kNotSaveFile},
       Language::kEnglish,
       {"kdialog", "--title", kOpenEn, "--sorry", "This is not a Zanteros save file."}},
      {"kdialog, cannot open, in use",
       Tool::kKdialog,
       false,
       {Message::kCannotOpenSave, FileError::kInUse, "/s/game.dat"},
       Language::kJapanese,
       {"kdialog", "--title", kOpenJa, "--error",
        "/s/"
        "game.dat\n\nセーブファイルを開けませんでした。\nファイルは別のプログラムが使用中です。"}},
      {"kdialog, replace question",
       Tool::kKdialog,
       true,
       {Message::kCount, FileError::kNone, "/r/report.txt"},
       Language::kEnglish,
       {"kdialog", "--title", kSaveEn, "--warningyesno",
        "/r/report.txt\n\nThe name with .txt added at its end already exists.\nReplace it?"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const char* const program = c.tool == Tool::kZenity ? "zenity" : "kdialog";
    Command command;
    // A question uses only notice.file, so those cases fill the message with kCount; zenity asks
    // with --default-cancel so that Cancel is the default button, and kdialog asks with
    // --warningyesno.
    if (c.question) {
      QuestionCommand(c.tool, program, Question::kReplaceExtended, c.notice.file, c.language,
                      command);
    } else {
      MessageCommand(c.tool, program, c.notice, c.language, command);
    }
    EXPECT_TRUE(command.Fits());
    EXPECT_EQ(Joined(ArgumentsOf(command)), Joined(c.expected));
  }
}

// Each zenity box gets --no-markup, so a name with < or & is shown as it is; kdialog takes the
// title and the text as separate arguments.
TEST(DialogCommands, ANoticeAnErrorBoxAndAnInformationBox) {
  Command information;
  InformationCommand(Tool::kZenity, "zenity", "T", "written", information);
  EXPECT_EQ(Joined(ArgumentsOf(information)),
            Joined({"zenity", "--info", "--title=T", "--no-markup", "--text=written"}));
  Command box;
  InformationCommand(Tool::kKdialog, "kdialog", "T", "written", box);
  EXPECT_EQ(Joined(ArgumentsOf(box)), Joined({"kdialog", "--title", "T", "--msgbox", "written"}));
  Command notice;
  NoticeCommand("/usr/bin/notify-send", "no tool", notice);
  EXPECT_EQ(Joined(ArgumentsOf(notice)), Joined({"/usr/bin/notify-send", "--app-name=zorep",
                                                 "--icon=zorep", "zorep", "no tool"}));
  Command zenity;
  ErrorCommand(Tool::kZenity, "zenity", "T", "failed", zenity);
  EXPECT_EQ(Joined(ArgumentsOf(zenity)),
            Joined({"zenity", "--error", "--title=T", "--no-markup", "--text=failed"}));
  Command kdialog;
  ErrorCommand(Tool::kKdialog, "kdialog", "T", "failed", kdialog);
  EXPECT_EQ(Joined(ArgumentsOf(kdialog)), Joined({"kdialog", "--title", "T", "--error", "failed"}));
}

// The longest proposal fits; a command with more than its room is refused
// whole, never cut.
TEST(DialogCommands, TheLongestPathFitsAndMoreIsRefused) {
  // One separator and kPathCapacity - 2 letters make kPathCapacity - 1 bytes, the longest path
  // that a buffer of kPathCapacity holds with its terminator.
  const std::string longest = "/" + std::string(kPathCapacity - 2, 'n');
  Command chooser;
  ChooserCommand(Tool::kZenity, "zenity", FileDialog::kSaveReport, longest.c_str(), "",
                 Language::kJapanese, chooser);
  ASSERT_TRUE(chooser.Fits());
  // For the save chooser with a proposal, the arguments are program, --file-selection, --save,
  // --confirm-overwrite and --title, then --filename at index 5.
  EXPECT_EQ(ArgumentsOf(chooser)[5], "--filename=" + longest);

  Command tooMany;
  // kMostArguments + 1 additions: the last is refused, so Fits turns false and Count stays at
  // kMostArguments.
  for (std::size_t i = 0; i <= Command::kMostArguments; ++i) {
    tooMany.Add({"a"});
  }
  EXPECT_FALSE(tooMany.Fits());
  EXPECT_EQ(tooMany.Count(), Command::kMostArguments);

  Command tooLong;
  const std::string half(Command::kTextCapacity / 2, 'x');
  // The first half is kept; the second is refused whole rather than cut, so Count is 1.
  tooLong.Add({half}).Add({half});
  EXPECT_FALSE(tooLong.Fits());
  EXPECT_EQ(tooLong.Count(), 1u);
}

// A kdeFullSession of true, or a currentDesktop that names KDE (also as ubuntu:KDE), prefers
// kdialog, and anything else prefers zenity. When the preferred tool is missing the other is
// taken, and with neither ChooseTool returns false.
TEST(DialogCommands, TheToolOfTheSession) {
  struct Case {
    const char* kdeFullSession;
    const char* currentDesktop;
    bool hasZenity;
    bool hasKdialog;
    bool found;
    Tool tool;
  } const cases[] = {
      {nullptr, "GNOME", true, true, true, Tool::kZenity},
      {nullptr, "KDE", true, true, true, Tool::kKdialog},
      {"true", nullptr, true, true, true, Tool::kKdialog},
      {"false", "XFCE", true, true, true, Tool::kZenity},
      {nullptr, "ubuntu:KDE", true, true, true, Tool::kKdialog},
      {nullptr, "KDE", true, false, true, Tool::kZenity},
      {nullptr, "GNOME", false, true, true, Tool::kKdialog},
      {nullptr, nullptr, false, true, true, Tool::kKdialog},
      {nullptr, nullptr, true, false, true, Tool::kZenity},
      {"true", "KDE", false, false, false, Tool::kZenity},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kdeFullSession ? c.kdeFullSession : "-") + "/" +
                 (c.currentDesktop ? c.currentDesktop : "-") + " zenity " +
                 std::to_string(c.hasZenity) + " kdialog " + std::to_string(c.hasKdialog));
    // Starts as kKdialog, so the cases that expect kZenity show that the call writes the tool;
    // with neither tool installed the tool is not checked.
    Tool tool = Tool::kKdialog;
    EXPECT_EQ(ChooseTool(c.kdeFullSession, c.currentDesktop, c.hasZenity, c.hasKdialog, tool),
              c.found);
    if (c.found) {
      EXPECT_EQ(tool, c.tool);
    }
  }
}

// Stands in for the test of an installed program: only these three paths exist, and bin/zenity is
// installed yet relative, which the case bin:.: relies on.
bool IsInstalled(const char* path) {
  return std::strcmp(path, "/opt/tools/zenity") == 0 || std::strcmp(path, "/usr/bin/zenity") == 0 ||
         std::strcmp(path, "bin/zenity") == 0;
}

// Empty, . and relative entries of the path are skipped, an unset or empty path finds nothing, and
// on failure found becomes an empty text in place of left over.
TEST(DialogCommands, AProgramIsFoundInAbsoluteFoldersOfThePath) {
  struct Case {
    const char* path;
    const char* found;  // null: none
  } const cases[] = {
      {"/usr/local/bin:/usr/bin:/bin", "/usr/bin/zenity"},
      {"/opt/tools:/usr/bin", "/opt/tools/zenity"},
      {"::/usr/bin", "/usr/bin/zenity"},
      {"bin:.:", nullptr},
      {"/usr/local/bin", nullptr},
      {"", nullptr},
      {nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path ? c.path : "(unset)");
    char found[kPathCapacity] = "left over";
    EXPECT_EQ(FindProgram("zenity", c.path, IsInstalled, found, sizeof found), c.found != nullptr);
    EXPECT_STREQ(found, c.found ? c.found : "");
  }
  // A folder whose path would not fit is passed over.
  const std::string deep = "/" + std::string(kPathCapacity, 'd');
  char found[kPathCapacity];
  // The first folder alone is longer than kPathCapacity, so it is passed over even though the
  // check accepts every path, and the search goes on to /usr/bin.
  EXPECT_TRUE(FindProgram(
      "zenity", (deep + ":/usr/bin").c_str(), [](const char*) { return true; }, found,
      sizeof found));
  EXPECT_STREQ(found, "/usr/bin/zenity");
}

// The automatic choice gives the desktop only when the input is kOther and a non-empty wayland or
// display name is set; a terminal, pipe or file input keeps the terminal. --dialogs and --terminal
// override it either way.
TEST(FrontEnd, TheDesktopsDialogsWithoutATerminalInADesktopSession) {
  using platform::InputKind;
  using ui::FrontEnd;
  using ui::FrontEndRequest;
  struct Case {
    const char* name;
    InputKind input;
    const char* wayland;
    const char* display;
    FrontEndRequest request;
    FrontEnd expected;
  } const cases[] = {
      {"started from a menu under X", InputKind::kOther, nullptr, ":0", FrontEndRequest::kAutomatic,
       FrontEnd::kDesktop},
      {"started from a menu under Wayland", InputKind::kOther, "wayland-0", nullptr,
       FrontEndRequest::kAutomatic, FrontEnd::kDesktop},
      {"no session", InputKind::kOther, nullptr, nullptr, FrontEndRequest::kAutomatic,
       FrontEnd::kTerminal},
      {"empty variables", InputKind::kOther, "", "", FrontEndRequest::kAutomatic,
       FrontEnd::kTerminal},
      {"a terminal", InputKind::kTerminal, nullptr, ":0", FrontEndRequest::kAutomatic,
       FrontEnd::kTerminal},
      {"a pipe", InputKind::kPipe, "wayland-0", ":0", FrontEndRequest::kAutomatic,
       FrontEnd::kTerminal},
      {"a file", InputKind::kFile, nullptr, ":0", FrontEndRequest::kAutomatic, FrontEnd::kTerminal},
      {"--dialogs on a pipe", InputKind::kPipe, nullptr, ":0", FrontEndRequest::kDialogs,
       FrontEnd::kDesktop},
      {"--dialogs without a session", InputKind::kTerminal, nullptr, nullptr,
       FrontEndRequest::kDialogs, FrontEnd::kDesktop},
      {"--terminal from a menu", InputKind::kOther, nullptr, ":0", FrontEndRequest::kTerminal,
       FrontEnd::kTerminal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ui::ChooseFrontEnd(c.input, c.wayland, c.display, c.request), c.expected);
  }
}

// Where a display listens, from the variables that name it.
TEST(Display, TheSocketsOfEachDisplay) {
  using Kind = DisplaySocket::Kind;
  // An X display :N gives /tmp/.X11-unix/XN as both a path and an abstract name, ignoring the
  // screen after the dot, and a host display listens on 6000 + N, so localhost:10.0 gives port
  // 6010. A relative wayland name needs the runtime folder, an absolute one stands alone, and
  // wayland comes before X. Text that names no display, and :99999, give no socket.
  struct Case {
    const char* wayland;
    const char* runtime;
    const char* display;
    std::vector<std::string> sockets;  // "local PATH", "abstract PATH", "host NAME:PORT"
  } const cases[] = {
      {nullptr, nullptr, ":0", {"local /tmp/.X11-unix/X0", "abstract /tmp/.X11-unix/X0"}},
      {nullptr, nullptr, ":12.0", {"local /tmp/.X11-unix/X12", "abstract /tmp/.X11-unix/X12"}},
      {nullptr, nullptr, "unix:1", {"local /tmp/.X11-unix/X1", "abstract /tmp/.X11-unix/X1"}},
      {nullptr, nullptr, "localhost:10.0", {"host localhost:6010"}},
      {"wayland-0", "/run/user/1000", nullptr, {"local /run/user/1000/wayland-0"}},
      {"/tmp/w-1",
       nullptr,
       ":0",
       {"local /tmp/w-1", "local /tmp/.X11-unix/X0", "abstract /tmp/.X11-unix/X0"}},
      {"wayland-0", nullptr, nullptr, {}},
      {"", "", "", {}},
      {nullptr, nullptr, nullptr, {}},
      {nullptr, nullptr, "x11", {}},
      {nullptr, nullptr, "host:", {}},
      {nullptr, nullptr, ":99999", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.wayland ? c.wayland : "-") + " " + (c.display ? c.display : "-"));
    // Three slots hold the most any case expects: one wayland socket and two X sockets.
    DisplaySocket sockets[3];
    const std::size_t count = DisplaySockets(c.wayland, c.runtime, c.display, sockets);
    std::vector<std::string> found;
    for (std::size_t i = 0; i < count; ++i) {
      const DisplaySocket& socket = sockets[i];
      found.push_back(socket.kind == Kind::kHost
                          ? "host " + std::string(socket.path) + ":" + std::to_string(socket.port)
                          : std::string(socket.kind == Kind::kLocal ? "local " : "abstract ") +
                                socket.path);
    }
    EXPECT_EQ(found, c.sockets);
  }
  // The display answers when one of its sockets does.
  EXPECT_TRUE(DisplayAnswers(nullptr, nullptr, ":0", [](const DisplaySocket& socket) {
    return socket.kind == DisplaySocket::Kind::kAbstract;
  }));
  EXPECT_FALSE(DisplayAnswers(nullptr, nullptr, ":0", [](const DisplaySocket&) { return false; }));
  // With no display named there is no socket to try, so even a check that always answers gives
  // false.
  EXPECT_FALSE(
      DisplayAnswers(nullptr, nullptr, nullptr, [](const DisplaySocket&) { return true; }));
}

// Where neither zenity nor kdialog is installed, a terminal window runs the
// prompts; each terminal is told in its own way to run zorep and to wait.
TEST(DialogCommands, TheTerminalWindowsThatRunThePrompts) {
  // The second name begins with -, and the terminals receive it only after --, so it cannot be
  // read as an option.
  const char* const dropped[] = {"/s/a.dat", "-b.dat"};
  struct Case {
    const char* name;
    int count;
    Arguments expected;
  } const cases[] = {
      {"x-terminal-emulator",
       0,
       {"/usr/bin/x-terminal-emulator", "-e", "/opt/zorep", "--terminal", "--hold"}},
      {"konsole",
       1,
       {"/usr/bin/konsole", "--nofork", "-e", "/opt/zorep", "--terminal", "--hold", "--",
        "/s/a.dat"}},
      {"gnome-terminal",
       2,
       {"/usr/bin/gnome-terminal", "--wait", "--", "/opt/zorep", "--terminal", "--hold", "--",
        "/s/a.dat", "-b.dat"}},
      {"xterm", 0, {"/usr/bin/xterm", "-e", "/opt/zorep", "--terminal", "--hold"}},
  };
  // Each case is matched to kTerminalPrograms by position, so the cases must follow that array's
  // order.
  ASSERT_EQ(std::size(kTerminalPrograms), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    EXPECT_STREQ(kTerminalPrograms[i].name, c.name) << "the order of trust";
    Command command;
    // count takes the first count names of dropped, placed after --; konsole gets --nofork and
    // gnome-terminal --wait, and each terminal runs zorep with --terminal --hold.
    TerminalCommand(kTerminalPrograms[i], (std::string("/usr/bin/") + c.name).c_str(), "/opt/zorep",
                    dropped, c.count, command);
    EXPECT_EQ(Joined(ArgumentsOf(command)), Joined(c.expected));
  }
}

// A stand-in for platform::RunProgram: it records each command and answers
// from a script.
struct Ending {
  // false stands for a tool that could not be run at all.
  bool started;
  int status;
  std::string output;
};

struct Script {
  explicit Script(std::vector<Ending> script = {}) : endings(std::move(script)) {}
  std::vector<Ending> endings;
  // next indexes the ending for the coming run; runs records each argv in order.
  std::size_t next = 0;
  std::vector<Arguments> runs;
};

// Global because RunFromScript is passed as a plain function and cannot carry the fixture; SetUp
// and TearDown set and clear it.
Script* script = nullptr;

bool RunFromScript(const char* const* argv, char* output, std::size_t capacity, std::size_t& length,
                   int& exitStatus) {
  Arguments arguments;
  for (const char* const* argument = argv; *argument != nullptr; ++argument) {
    arguments.emplace_back(*argument);
  }
  script->runs.push_back(arguments);
  // Past the script's end, every run answers started with status 1, which the chooser treats as a
  // cancel; the error boxes that follow a failure take this answer.
  const Ending ending =
      script->next < script->endings.size() ? script->endings[script->next++] : Ending{true, 1, ""};
  // Copies at most capacity - 1 bytes and a NUL but reports the full length, so the caller can
  // tell when the output did not fit, as the far too long case needs.
  const std::size_t kept = std::min(ending.output.size(), capacity - 1);
  std::memcpy(output, ending.output.data(), kept);
  output[kept] = '\0';
  length = ending.output.size();
  exitStatus = ending.status;
  return ending.started;
}

class DesktopTest : public ::testing::Test {
 protected:
  void SetUp() override { script = &script_; }
  void TearDown() override { script = nullptr; }

  Script script_;
  // Built with RunFromScript as its program runner, so no real tool is started.
  DesktopUserInterface zenity_{Tool::kZenity, "/usr/bin/zenity", Language::kEnglish, RunFromScript};
};

// The chosen name as zenity writes it: one line.  A name that does not fit
// the buffer comes back empty (all zero), never cut.
TEST_F(DesktopTest, TheChosenNameFromTheToolsOutput) {
  test::TempFolder folder;
  const std::string dir = folder.path().string();
  // The longest name a buffer holds: 4,095 bytes, in folders of its own.
  std::string longest = dir;
  // Adds folders of 200 letters until within 400 bytes of the limit and creates them, then one
  // name fills the rest: kPathCapacity - 1 - size - 1 letters, the last 1 being its separator.
  while (longest.size() < kPathCapacity - 1 - 400) {
    longest += "/" + std::string(200, 'd');
  }
  std::filesystem::create_directories(longest);
  longest += "/" + std::string(kPathCapacity - 1 - longest.size() - 1, 'n');
  ASSERT_EQ(longest.size(), kPathCapacity - 1);
  for (const std::string& name :
       {dir + "/save.dat", dir + "/a\n", dir + "/セーブ 1.dat", longest}) {
    test::WriteBytes(name, "x");
  }
  struct Case {
    const char* name;
    Ending ending;
    std::uint32_t maxFile;
    bool chosen;
    std::string file;  // when chosen; "" for all zero
  } const cases[] = {
      {"a line", {true, 0, dir + "/save.dat\n"}, kPathCapacity, true, dir + "/save.dat"},
      {"without a line end", {true, 0, dir + "/save.dat"}, kPathCapacity, true, dir + "/save.dat"},
      {"one line end only removed", {true, 0, dir + "/a\n\n"}, kPathCapacity, true, dir + "/a\n"},
      {"names in UTF-8",
       {true, 0, dir + "/セーブ 1.dat\n"},
       kPathCapacity,
       true,
       dir + "/セーブ 1.dat"},
      {"the longest name", {true, 0, longest + "\n"}, kPathCapacity, true, longest},
      {"one byte too long", {true, 0, longest + "n\n"}, kPathCapacity, true, ""},
      {"far too long", {true, 0, std::string(3 * kPathCapacity, 'x')}, kPathCapacity, true, ""},
      {"longer than the caller's buffer", {true, 0, dir + "/save.dat\n"}, 8, true, ""},
      {"cancelled", {true, 1, ""}, kPathCapacity, false, ""},
      {"an empty line", {true, 0, "\n"}, kPathCapacity, false, ""},
      {"a NUL byte", {true, 0, std::string("/a\0b\n", 5)}, kPathCapacity, false, ""},
  };
  // Only one trailing LF is dropped, so a name ending in LF survives; a name one byte over the
  // longest, far too long output, or a name longer than a maxFile of 8 gives a chosen but zeroed
  // file; status 1, an empty line or a NUL byte give no choice.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    script_ = Script({c.ending});
    char file[kPathCapacity];
    // Filled with z first, so the check below proves that each of the maxFile bytes was zeroed,
    // not just the first.
    std::memset(file, 'z', sizeof file);
    std::strcpy(file, "/proposed/Save00.dat");
    EXPECT_EQ(zenity_.ChooseFile({FileDialog::kOpenSave, file, c.maxFile, ""}), c.chosen);
    ASSERT_EQ(script_.runs.size(), 1u) << "a cancel is no failure: nothing more is shown";
    // The proposal reaches zenity from the buffer's content, as the fourth argument after program,
    // --file-selection and --title.
    EXPECT_EQ(script_.runs[0][3], "--filename=/proposed/Save00.dat");
    if (c.chosen) {
      EXPECT_EQ(std::string(file), c.file);
      if (c.file.empty()) {
        EXPECT_EQ(std::string(file, c.maxFile), std::string(c.maxFile, '\0'));
      }
    }
  }
}

// What names no file that can be chosen - zenity's "(null)" for a name it
// cannot show as UTF-8, a relative name, a missing file to open, a report in
// a missing folder - is never taken: an error box says so and the chooser
// comes back.
TEST_F(DesktopTest, WhatNamesNoFileBringsTheChooserBack) {
  test::TempFolder folder;
  const std::string dir = folder.path().string();
  test::WriteBytes(dir + "/save.dat", "x");
  test::WriteBytes(dir + "/(null)", "x");  // in the working folder: never taken
  // Working inside the folder makes save.dat and (null) real relative names, so their refusal
  // comes from being relative or from zenity's marker, not from being missing.
  const test::WorkingFolder inside(folder.path());
  struct Case {
    const char* name;
    FileDialog dialog;
    std::string answer;
  } const cases[] = {
      {"(null)", FileDialog::kOpenSave, "(null)\n"},
      {"a relative name", FileDialog::kOpenSave, "save.dat\n"},
      {"a missing file", FileDialog::kOpenSave, dir + "/gone.dat\n"},
      {"(null) as the report", FileDialog::kSaveReport, "(null)\n"},
      {"a report in a missing folder", FileDialog::kSaveReport, dir + "/gone/report.txt\n"},
  };
  const std::string good = dir + "/save.dat";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Three answers: the bad name, the error box's own run with status 0, then a good name that
    // ends the loop.
    script_ = Script({{true, 0, c.answer}, {true, 0, ""}, {true, 0, good + "\n"}});
    char file[kPathCapacity] = {};
    EXPECT_TRUE(zenity_.ChooseFile({c.dialog, file, kPathCapacity, ""}));
    EXPECT_EQ(std::string(file), good);
    ASSERT_EQ(script_.runs.size(), 3u);
    EXPECT_EQ(script_.runs[1][1], "--error");
    EXPECT_EQ(script_.runs[1].back(),
              std::string("--text=") + WordsOf(Language::kEnglish).unusableName);
  }
}

// Standard error goes to a file of the test's own for the object's lifetime.
class StandardErrorCaught {
 public:
  // dup keeps the original standard error and dup2 points descriptor 2 at the temporary file; the
  // destructor restores descriptor 2 before closing either.
  StandardErrorCaught() : file_(std::tmpfile()), saved_(dup(STDERR_FILENO)) {
    dup2(fileno(file_), STDERR_FILENO);
  }
  ~StandardErrorCaught() {
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    std::fclose(file_);
  }
  // Rewinds and reads the whole file, so everything written through descriptor 2 so far is
  // returned.
  std::string Said() {
    std::string text;
    std::rewind(file_);
    for (int c; (c = std::fgetc(file_)) != EOF;) {
      text += static_cast<char>(c);
    }
    return text;
  }

 private:
  std::FILE* file_;
  int saved_;
};

// A tool that cannot be started or fails counts as a cancel (or No), after
// an error box through the same tool, and a line on standard error, that
// say so.
TEST_F(DesktopTest, AFailingToolIsACancelAfterAnErrorBox) {
  struct Case {
    const char* name;
    Ending ending;
    const char* said;
  } const cases[] = {
      {"not started", {false, -1, ""}, "(zenity ended with exit status -1)"},
      {"its own error", {true, 255, "/home/u/a.dat\n"}, "(zenity ended with exit status 255)"},
      {"killed", {true, 128 + 9, ""}, "(zenity ended with exit status 137)"},
      {"timed out", {true, 5, ""}, "(zenity ended with exit status 5)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Step 0 is the chooser, 1 the question and 2 a message; each must turn the failing run into a
    // false answer followed by one error box through the same tool.
    for (int step = 0; step < 3; ++step) {
      StandardErrorCaught error;
      script_ = Script({c.ending});
      char file[kPathCapacity] = "/proposed/report.txt";
      bool answer = true;
      if (step == 0) {
        answer = zenity_.ChooseFile({FileDialog::kSaveReport, file, kPathCapacity, ""});
      } else if (step == 1) {
        answer = zenity_.Ask(Question::kReplaceExtended, file);
      } else {
        zenity_.Tell({Message::kNotSaveFile, FileError::kNone});
        answer = false;
      }
      EXPECT_FALSE(answer);
      ASSERT_EQ(script_.runs.size(), 2u);
      const Arguments& box = script_.runs[1];
      // The message kNotSaveFile sits under the open dialog's title and the others under the
      // report dialog's; statuses are shown as given, -1 when not started and 137 for 128 + 9.
      EXPECT_EQ(Joined(box),
                Joined({"/usr/bin/zenity", "--error",
                        std::string("--title=") + (step == 2 ? kOpenEn : kSaveEn), "--no-markup",
                        std::string("--text=The dialog could not be shown ") + c.said + "."}));
      EXPECT_EQ(error.Said(),
                std::string("zorep: The dialog could not be shown ") + c.said + ".\n");
    }
  }
}

TEST_F(DesktopTest, TheQuestionAndTheMessagesAsTheToolShowsThem) {
  // Status 0 answers yes and status 1 no; the message's run takes the third ending.
  script_ = Script({{true, 0, ""}, {true, 1, ""}, {true, 0, ""}});
  EXPECT_TRUE(zenity_.Ask(Question::kReplaceExtended, "/r/report.txt"));
  EXPECT_FALSE(zenity_.Ask(Question::kReplaceExtended, "/r/report.txt"));
  zenity_.Tell({Message::kCannotCreate, FileError::kNoAccess, "/r/report.txt"});
  ASSERT_EQ(script_.runs.size(), 3u);
  Command question;
  QuestionCommand(Tool::kZenity, "/usr/bin/zenity", Question::kReplaceExtended, "/r/report.txt",
                  Language::kEnglish, question);
  // The front end runs exactly what QuestionCommand and MessageCommand build for its program path.
  EXPECT_EQ(script_.runs[0], ArgumentsOf(question));
  EXPECT_EQ(script_.runs[1], ArgumentsOf(question));
  Command message;
  MessageCommand(Tool::kZenity, "/usr/bin/zenity",
                 {Message::kCannotCreate, FileError::kNoAccess, "/r/report.txt"},
                 Language::kEnglish, message);
  EXPECT_EQ(script_.runs[2], ArgumentsOf(message));
}

// Once the report is written, a box names it and its size.
TEST_F(DesktopTest, AnInformationBoxNamesTheReport) {
  script_ = Script({{true, 0, ""}});
  // 5278 fills the %u of the written pattern and the path its %s.
  zenity_.ReportWritten("/r/report.txt", 5278);
  ASSERT_EQ(script_.runs.size(), 1u);
  EXPECT_EQ(Joined(script_.runs[0]),
            Joined({"/usr/bin/zenity", "--info", std::string("--title=") + kSaveEn, "--no-markup",
                    "--text=Wrote /r/report.txt (5278 bytes)."}));
}

TEST(DesktopWords, BothLanguagesSayEachThing) {
  const DesktopWords& japanese = WordsOf(Language::kJapanese);
  const DesktopWords& english = WordsOf(Language::kEnglish);
  for (const DesktopWords* words : {&japanese, &english}) {
    EXPECT_NE(std::string(words->noTool).find("zenity"), std::string::npos);
    const std::string failed(words->toolFailed);
    EXPECT_NE(failed.find("%s"), std::string::npos);
    EXPECT_NE(failed.find("%d"), std::string::npos);
    // The pattern's %s and %d must follow the order of the values passed to it: the tool's name,
    // then its status.
    EXPECT_LT(failed.find("%s"), failed.find("%d")) << "the name comes first";
  }
  // The two languages must differ, so a row copied into the wrong language shows.
  EXPECT_NE(std::string(japanese.noTool), english.noTool);
}

}  // namespace
}  // namespace zorep::desktop
