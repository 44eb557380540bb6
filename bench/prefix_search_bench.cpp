// The search for the game's Wine prefix in a home of many Proton prefixes,
// next to `cat` of the same system.reg files.
//
// It makes, in a folder of its own under $TMPDIR (or /tmp), removed at the
// end, a home whose Steam has PREFIXES Proton prefixes (150), each with a
// system.reg of MIB MiB (5) laid out as Wine writes one: sections in Wine's
// order, most of them classes, then Microsoft's keys, the 32-bit view and the
// system's.  The game is installed in the prefix that the search reaches
// last, a non-Steam shortcut's (its id sorts after every Steam game's), and
// in none of the others.
//
// Every file is read once first, so that all of them are in the page cache;
// nothing is dropped from it.  Then, in ROUNDS rounds (21) whose order turns
// round by round, it times:
//   search     FindDefaultSave in this process, as zorep does before its
//              first prompt: 149 files looked through whole, the last one up
//              to the game's key, and its value read;
//   cat        `cat` of all the files, one process, output to /dev/null;
//   cat each   `cat` of each file, one process per file, one after another;
// and once, for the record, the former way of the search: every file read
// line by line by FindRegistryString.  It prints each command's median, the
// medians of the round-by-round ratios, and the goals; lines starting with
// "fact " carry the figures for bench/compare.sh.
//
// Then, unless HOSTILE is 0, a hostile home: 4,096 prefixes for each of
// Steam, Lutris, Heroic and Bottles, each with a sparse system.reg of 64 MiB
// (a small head, the rest a hole: what any Windows program in a prefix can
// write), and one real prefix with the game, of a real size, which the
// search reaches last: the first of the bottles.  In HOSTILE rounds (5) it
// starts the release zorep there, its standard input a pipe, and times it
// from its start to its first prompt; counts the reads it made by then
// (/proc/PID/io) and checks whether the prompt proposes the game's save.
// Also the search alone, in this process, with what it spent.  Then the
// same home with every hostile system.reg cut to 32 MiB, as large as a
// registry may be, where the budget of bytes ends the search.
//
// Usage: zorep_prefix_bench [ROUNDS [PREFIXES [MIB [HOSTILE]]]]
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "base/path.h"
#include "paths/game/default_save.h"
#include "paths/game/install_folder.h"
#include "paths/game/system_reg.h"
#include "paths/game/wine_prefixes.h"
#include "platform/platform.h"

extern char** environ;

namespace zorep::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// A small generator of the same numbers on every run.
struct Numbers {
  std::uint32_t state = 12345;
  std::uint32_t Next(std::uint32_t below) {
    state = state * 1103515245U + 12345U;
    return (state >> 8) % below;
  }
};

// One section: its header, the stamp line and a few values, as Wine writes
// them (binary values wrapped at 80 columns).
void AppendSection(std::string& text, const std::string& key, Numbers& numbers) {
  char line[128];
  std::snprintf(line, sizeof line, "] %u\n#time=1d9c%012x\n", 1700000000U + numbers.Next(1000000),
                numbers.Next(1U << 30));
  text += "[" + key + line;
  switch (numbers.Next(4)) {
    case 0:
      text += "@=\"C:\\\\windows\\\\system32\\\\ole32.dll\"\n\"ThreadingModel\"=\"Both\"\n";
      break;
    case 1:
      std::snprintf(line, sizeof line, "\"Version\"=dword:%08x\n@=\"Component %u\"\n",
                    numbers.Next(1U << 20), numbers.Next(100000));
      text += line;
      break;
    case 2: {
      text += "\"Data\"=hex:";
      std::size_t column = 11;
      for (std::uint32_t n = 8 + numbers.Next(120); n > 0; --n) {
        std::snprintf(line, sizeof line, "%02x%s", numbers.Next(256), n > 1 ? "," : "");
        text += line;
        column += 3;
        if (column > 76 && n > 1) {
          text += "\\\n  ";
          column = 2;
        }
      }
      text += "\n";
      break;
    }
    default:
      text += "@=\"{00020420-0000-0000-C000-000000000046}\"\n";
      break;
  }
  text += "\n";
}

// A system.reg of about `size` bytes; with the game's key in the 32-bit view
// when `withGame`, where Wine's order puts it.
std::string SystemReg(std::size_t size, bool withGame) {
  struct Region {
    const char* key;  // as written, backslashes doubled
    int percent;      // of the size
  };
  // The shares of a fresh prefix of Wine 8 (1.7 MB, a header every 192
  // bytes), with the 32-bit view a little larger, as a prefix that has run
  // 32-bit programs has it.
  static const Region kRegions[] = {
      {"Hardware\\\\Description\\\\System\\\\MultifunctionAdapter\\\\", 1},
      {"Software\\\\Classes\\\\CLSID\\\\", 62},
      {"Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Installer\\\\Components\\\\", 25},
      {"Software\\\\Wine\\\\Fonts\\\\Replacements\\\\", 1},
      {"Software\\\\Wow6432Node\\\\Classes\\\\Interface\\\\", 4},
      {nullptr, 0},  // the game's key, Kelvane sorting between Classes and Microsoft
      {"Software\\\\Wow6432Node\\\\Microsoft\\\\Cryptography\\\\", 3},
      {"System\\\\CurrentControlSet\\\\Services\\\\", 4},
  };
  Numbers numbers;
  std::string text =
      "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win64\n\n";
  std::size_t end = 0;
  for (const Region& region : kRegions) {
    if (region.key == nullptr) {
      if (withGame) {
        text +=
            "[Software\\\\Wow6432Node\\\\Kelvane\\\\Setup] 1700000000\n#time=1d9c0f0a1b2c3d4\n"
            "\"Kz_arc\"=\"C:\\\\Games\\\\Kz\"\n\n";
      }
      continue;
    }
    end += size * static_cast<std::size_t>(region.percent) / 100;
    for (unsigned n = 0; text.size() < end; ++n) {
      char name[64];
      std::snprintf(name, sizeof name, "{%08X-%04X-0000-C000-000000000046}", n,
                    numbers.Next(65536));
      AppendSection(text, region.key + std::string(name), numbers);
    }
  }
  return text;
}

bool WriteFile(const fs::path& path, const std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    return false;
  }
  const bool whole = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  return std::fclose(file) == 0 && whole;
}

// The processor time of this process so far, and that of its children
// that have ended, in seconds.
double OwnProcessorTime() {
  timespec time{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
}

double ChildrenProcessorTime() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Runs `argv` with its output to /dev/null and waits for it; false when it
// could not start or did not end with status 0.
bool Run(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const int started = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  return started == 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

struct Home {
  fs::path folder;  // removed at the end
  std::vector<std::string> files;
  std::string expected;  // the proposal
  std::size_t headerSpacing = 0;
};

bool MakeHome(Home& home, int prefixes, std::size_t size) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern =
      std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") + "/zorep-prefix-bench-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    return false;
  }
  home.folder = pattern;
  const fs::path compatdata = home.folder / "home/.local/share/Steam/steamapps/compatdata";
  const std::string plain = SystemReg(size, false);
  const std::string game = SystemReg(size, true);
  std::size_t headers = 0;
  for (std::size_t at = plain.find("\n["); at != std::string::npos;
       at = plain.find("\n[", at + 1)) {
    ++headers;
  }
  home.headerSpacing = plain.size() / (headers == 0 ? 1 : headers);
  std::error_code failed;
  for (int n = 0; n < prefixes; ++n) {
    // Steam's ids, and last a non-Steam shortcut's, which sorts after them.
    const bool last = n == prefixes - 1;
    const std::string id = last ? "3000000001" : std::to_string(220 + 1070 * n);
    const fs::path prefix = compatdata / id / "pfx";
    fs::create_directories(prefix, failed);
    if (failed || !WriteFile(prefix / "system.reg", last ? game : plain)) {
      return false;
    }
    home.files.push_back((prefix / "system.reg").string());
    if (last) {
      fs::create_directories(prefix / "drive_c/Games/Kz/save", failed);
      fs::create_directories(prefix / "dosdevices", failed);
      fs::create_directory_symlink("../drive_c", prefix / "dosdevices/c:", failed);
      home.expected = (prefix / "dosdevices/c:/Games/Kz/save/Save00.dat").string();
    }
  }
  setenv("HOME", (home.folder / "home").c_str(), 1);
  unsetenv("WINEPREFIX");
  return !failed;
}

bool Search(const Home& home) {
  char name[kPathCapacity] = {};
  FindDefaultSave(name);
  return name == home.expected;
}

// The search alone, with what it spent; true when it found the game, whose
// save is proposed as `expected`.
bool SearchWithReport(const std::string& expected, PrefixSearchReport& report) {
  char folder[kPathCapacity] = {};
  report = {};
  return FindInstallFolder(folder, sizeof folder, kSearchBudget, &report) &&
         std::string(folder) + "/save/Save00.dat" == expected;
}

// A hostile home (see the head of this file) in a folder of its own: the
// prefixes' system.reg files, so that they can be cut to another size, and
// the proposal for the game's real prefix.
struct HostileHome {
  fs::path folder;  // removed at the end
  std::vector<std::string> files;
  std::string expected;
};

constexpr std::uint64_t kHostileBytes = std::uint64_t{64} << 20;
constexpr int kHostileEach = 4096;

bool WriteSparse(const fs::path& path, const std::string& head, std::uint64_t size) {
  const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (file < 0) {
    return false;
  }
  const bool whole = write(file, head.data(), head.size()) == static_cast<ssize_t>(head.size()) &&
                     ftruncate(file, static_cast<off_t>(size)) == 0;
  return close(file) == 0 && whole;
}

bool MakeHostileHome(HostileHome& hostile, std::size_t realSize) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern =
      std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") + "/zorep-hostile-bench-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    return false;
  }
  hostile.folder = pattern;
  const fs::path home = hostile.folder / "home";
  // A head as Wine writes one, then the hole.
  const std::string head = SystemReg(1024, false).substr(0, 1024);
  std::error_code failed;
  const auto prefix = [&](const fs::path& path) {
    fs::create_directories(path, failed);
    hostile.files.push_back((path / "system.reg").string());
    return !failed && WriteSparse(path / "system.reg", head, kHostileBytes);
  };
  const auto text = [&](const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path(), failed);
    return !failed && WriteFile(path, content);
  };
  for (int n = 0; n < kHostileEach; ++n) {
    const std::string id = std::to_string(n);
    const fs::path lutris = home / "Games/lutris" / id;
    const fs::path heroic = home / "Games/heroic" / id;
    if (!prefix(home / ".local/share/Steam/steamapps/compatdata" / id / "pfx") || !prefix(lutris) ||
        !text(home / ".config/lutris/games" / ("g" + id + ".yml"),
              "game:\n  exe: " + lutris.string() + "/drive_c/x.exe\n  prefix: " + lutris.string() +
                  "\nsystem: {}\n") ||
        !prefix(heroic) ||
        !text(home / ".config/heroic/GamesConfig" / ("h" + id + ".json"),
              "{\n  \"h" + id + "\": {\n    \"winePrefix\": \"" + heroic.string() +
                  "\"\n  },\n  \"version\": \"v0\"\n}\n") ||
        (n > 0 && !prefix(home / ".local/share/bottles/bottles" / ("b" + id)))) {
      return false;
    }
  }
  // The game's prefix, a bottle named before the others.
  const fs::path real = home / ".local/share/bottles/bottles/Kz";
  fs::create_directories(real / "drive_c/Games/Kz/save", failed);
  fs::create_directories(real / "dosdevices", failed);
  fs::create_directory_symlink("../drive_c", real / "dosdevices/c:", failed);
  fs::create_directories(hostile.folder / "work", failed);
  hostile.expected = (real / "dosdevices/c:/Games/Kz/save/Save00.dat").string();
  return !failed && WriteFile(real / "system.reg", SystemReg(realSize, true));
}

bool CutTo(const HostileHome& hostile, std::uint64_t size) {
  for (const std::string& file : hostile.files) {
    if (truncate(file.c_str(), static_cast<off_t>(size)) != 0) {
      return false;
    }
  }
  return true;
}

// One start of zorep in the hostile home, to its first prompt.
struct PromptRun {
  bool prompted = false;
  bool proposed = false;  // the prompt proposes the game's save
  double seconds = 0;
  std::uint64_t reads = 0;  // read system calls, to the prompt
  std::uint64_t bytes = 0;  // bytes they read
};

// The figure `name` of /proc/PID/io.
std::uint64_t ProcessIo(pid_t pid, const char* name) {
  const std::string path = "/proc/" + std::to_string(pid) + "/io";
  std::FILE* io = std::fopen(path.c_str(), "r");
  if (io == nullptr) {
    return 0;
  }
  char line[128];
  std::uint64_t value = 0;
  const std::size_t length = std::strlen(name);
  while (std::fgets(line, sizeof line, io) != nullptr) {
    if (std::strncmp(line, name, length) == 0 && line[length] == ':') {
      value = std::strtoull(line + length + 1, nullptr, 10);
    }
  }
  std::fclose(io);
  return value;
}

PromptRun RunToFirstPrompt(const HostileHome& hostile) {
  PromptRun run;
  int input[2];
  int said[2];
  if (pipe(input) != 0) {
    return run;
  }
  if (pipe(said) != 0) {
    close(input[0]);
    close(input[1]);
    return run;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, said[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, input[1]);
  posix_spawn_file_actions_addclose(&actions, said[0]);
  posix_spawn_file_actions_addchdir_np(&actions, (hostile.folder / "work").c_str());
  const std::string home = "HOME=" + (hostile.folder / "home").string();
  const std::string state = "XDG_STATE_HOME=" + (hostile.folder / "state").string();
  char* const environment[] = {const_cast<char*>(home.c_str()), const_cast<char*>(state.c_str()),
                               const_cast<char*>("LC_ALL=C"),
                               const_cast<char*>("PATH=/usr/bin:/bin"), nullptr};
  char* const argv[] = {const_cast<char*>(ZOREP_PROGRAM), nullptr};
  pid_t child = 0;
  const Clock::time_point start = Clock::now();
  const int started = posix_spawn(&child, ZOREP_PROGRAM, &actions, nullptr, argv, environment);
  posix_spawn_file_actions_destroy(&actions);
  close(input[0]);
  close(said[1]);
  std::string text;
  if (started == 0) {
    // What it says, up to the first prompt (or its end, or 60 s).
    char buffer[4096];
    pollfd wait{said[0], POLLIN, 0};
    while (text.find("File name") == std::string::npos && poll(&wait, 1, 60000) > 0) {
      const ssize_t got = read(said[0], buffer, sizeof buffer);
      if (got <= 0) {
        break;
      }
      text.append(buffer, static_cast<std::size_t>(got));
    }
    run.seconds = Seconds(start);
    run.prompted = text.find("File name") != std::string::npos;
    run.proposed = text.find("Proposed: " + hostile.expected + "\n") != std::string::npos;
    run.reads = ProcessIo(child, "syscr");
    run.bytes = ProcessIo(child, "rchar");
  }
  close(input[1]);  // the end of its input: it cancels and ends
  close(said[0]);
  int status = 0;
  if (started == 0) {
    waitpid(child, &status, 0);
  }
  return run;
}

// The hostile rows: each is timed `rounds` times to the first prompt, and
// once in process.
int Hostile(int rounds) {
  HostileHome hostile;
  const Clock::time_point made = Clock::now();
  const bool ready = MakeHostileHome(hostile, std::size_t{5} << 20);
  struct Remove {
    const fs::path& folder;
    ~Remove() {
      std::error_code ignored;
      if (!folder.empty()) {
        fs::remove_all(folder, ignored);
      }
    }
  } remove{hostile.folder};
  if (!ready) {
    std::fputs("zorep_prefix_bench: cannot make the hostile home\n", stderr);
    return 1;
  }
  std::printf(
      "\nA hostile home: %d prefixes for each of Steam, Lutris, Heroic and Bottles, each with a "
      "sparse system.reg of %llu MiB;\nthe game in its one real prefix (5 MiB), the first "
      "bottle, which the search reaches last.  Made in %.1f s in %s\n",
      kHostileEach, static_cast<unsigned long long>(kHostileBytes >> 20), Seconds(made),
      hostile.folder.c_str());
  setenv("HOME", (hostile.folder / "home").c_str(), 1);
  unsetenv("WINEPREFIX");
  std::printf("\n%-44s %10s %10s %9s %13s %8s %10s %9s\n", "", "to prompt", "slowest", "reads",
              "bytes read", "found", "search", "files");
  const struct {
    const char* name;
    const char* key;
    std::uint64_t size;
  } kRows[] = {
      {"64 MiB system.reg files (passed over)", "hostile", kHostileBytes},
      {"32 MiB system.reg files (read: the budget)", "hostile32", kMostRegistryBytes},
  };
  for (const auto& row : kRows) {
    if (!CutTo(hostile, row.size)) {
      std::fputs("zorep_prefix_bench: cannot cut the hostile files\n", stderr);
      return 1;
    }
    RunToFirstPrompt(hostile);  // warm
    std::vector<double> times;
    PromptRun last;
    bool prompted = true;
    for (int round = 0; round < rounds; ++round) {
      last = RunToFirstPrompt(hostile);
      prompted = prompted && last.prompted;
      times.push_back(last.seconds);
    }
    PrefixSearchReport report;
    const Clock::time_point start = Clock::now();
    const bool found = SearchWithReport(hostile.expected, report);
    const double searchTime = Seconds(start);
    if (!prompted) {
      std::fprintf(stderr, "zorep_prefix_bench: zorep did not prompt (%s)\n", ZOREP_PROGRAM);
      return 1;
    }
    const double median = Median(times);
    const double slowest = *std::max_element(times.begin(), times.end());
    std::printf("%-44s %7.0f ms %7.0f ms %9llu %13llu %8s %7.0f ms %9llu\n", row.name, median * 1e3,
                slowest * 1e3, static_cast<unsigned long long>(last.reads),
                static_cast<unsigned long long>(last.bytes), last.proposed ? "yes" : "no",
                searchTime * 1e3, static_cast<unsigned long long>(report.spent.files));
    std::printf("%-44s in process: found %s, %zu passed over, read %llu bytes, opened %llu files\n",
                "", found ? "yes" : "no", report.tooLarge,
                static_cast<unsigned long long>(report.spent.bytes),
                static_cast<unsigned long long>(report.spent.files));
    std::printf("fact prefix.%s_prompt_ms %.1f\nfact prefix.%s_prompt_max_ms %.1f\n", row.key,
                median * 1e3, row.key, slowest * 1e3);
    std::printf("fact prefix.%s_reads %llu\nfact prefix.%s_found %s\n", row.key,
                static_cast<unsigned long long>(last.reads), row.key,
                last.proposed ? "true" : "false");
  }
  return 0;
}

// The former search: every file read line by line for the value.
bool ReadEveryFileByLines(const Home& home) {
  int found = 0;
  for (const std::string& path : home.files) {
    platform::File file = platform::OpenSharedForReading(path.c_str());
    char value[kPathCapacity];
    const ByteSource source{
        &file, [](void* context, char* buffer, std::size_t capacity) {
          return static_cast<std::size_t>(platform::ReadBytes(
              *static_cast<platform::File*>(context), buffer,
              static_cast<std::uint32_t>(std::min<std::size_t>(capacity, 1 << 20))));
        }};
    found += FindRegistryString(source, kInstallKey, kInstallValue, value, sizeof value) ==
                     RegistryAnswer::kString
                 ? 1
                 : 0;
    platform::CloseFile(file);
  }
  return found == 1;
}

int ManyPrefixes(int rounds, int prefixes, int mib) {
  const std::size_t size = static_cast<std::size_t>(mib) << 20;
  Home home;
  const Clock::time_point made = Clock::now();
  const bool ready = MakeHome(home, prefixes, size);
  struct Remove {
    const fs::path& folder;
    ~Remove() {
      std::error_code ignored;
      if (!folder.empty()) {
        fs::remove_all(folder, ignored);
      }
    }
  } remove{home.folder};
  if (!ready) {
    std::fputs("zorep_prefix_bench: cannot make the prefixes\n", stderr);
    return 1;
  }
  std::printf(
      "%d prefixes, system.reg of %zu bytes each (a header every %zu bytes), made in %.1f s "
      "in %s\n",
      prefixes, static_cast<std::size_t>(fs::file_size(home.files.front())), home.headerSpacing,
      Seconds(made), home.folder.c_str());

  std::vector<std::string> catAll = {"cat"};
  catAll.insert(catAll.end(), home.files.begin(), home.files.end());
  // Warm: every file in the page cache, and each command once.
  if (!Run(catAll) || !Search(home)) {
    std::fputs("zorep_prefix_bench: the warm-up run failed\n", stderr);
    return 1;
  }

  enum { kSearch, kCat, kCatEach, kCommands };
  const char* const kNames[kCommands] = {"search (FindDefaultSave)", "cat, one process",
                                         "cat, one process per file"};
  std::vector<double> times[kCommands];      // from start to end
  std::vector<double> processor[kCommands];  // processor time, user and system
  for (int round = 0; round < rounds; ++round) {
    for (int step = 0; step < kCommands; ++step) {
      const int command = (round + step) % kCommands;
      const double startProcessor =
          command == kSearch ? OwnProcessorTime() : ChildrenProcessorTime();
      const Clock::time_point start = Clock::now();
      bool done = true;
      if (command == kSearch) {
        done = Search(home);
      } else if (command == kCat) {
        done = Run(catAll);
      } else {
        for (const std::string& file : home.files) {
          done = Run({"cat", file}) && done;
        }
      }
      times[command].push_back(Seconds(start));
      processor[command].push_back(
          (command == kSearch ? OwnProcessorTime() : ChildrenProcessorTime()) - startProcessor);
      if (!done) {
        std::fprintf(stderr, "zorep_prefix_bench: %s failed\n", kNames[command]);
        return 1;
      }
    }
  }
  const Clock::time_point former = Clock::now();
  const bool formerFound = ReadEveryFileByLines(home);
  const double formerTime = Seconds(former);

  // The round-by-round ratios of the search to each cat, in time from start
  // to end and in processor time.
  const auto ratios = [&](const std::vector<double>* of, int command) {
    std::vector<double> ratio;
    for (int round = 0; round < rounds; ++round) {
      ratio.push_back(of[kSearch][round] / of[command][round]);
    }
    return Median(ratio);
  };
  std::printf("\n%-28s %10s %10s %10s %16s   (%d rounds)\n", "", "median", "min", "max",
              "processor", rounds);
  for (int command = 0; command < kCommands; ++command) {
    const auto [least, most] = std::minmax_element(times[command].begin(), times[command].end());
    std::printf("%-28s %8.1f ms %7.1f ms %7.1f ms %13.1f ms\n", kNames[command],
                Median(times[command]) * 1e3, *least * 1e3, *most * 1e3,
                Median(processor[command]) * 1e3);
  }
  std::printf("%-28s %8.1f ms  (one run%s)\n", "former: every file by lines", formerTime * 1e3,
              formerFound ? "" : "; IT DID NOT FIND THE GAME");
  const double searchMedian = Median(times[kSearch]);
  const double searchMax = *std::max_element(times[kSearch].begin(), times[kSearch].end());
  const double toCat = ratios(times, kCat);
  const double toCatEach = ratios(times, kCatEach);
  std::printf("\nsearch / cat (medians of the rounds' ratios)   time    processor time\n");
  std::printf("  cat, one process                            %6.3f   %6.3f\n", toCat,
              ratios(processor, kCat));
  std::printf("  cat, one process per file                   %6.3f   %6.3f\n", toCatEach,
              ratios(processor, kCatEach));
  std::printf("former / search: %.0fx\n", formerTime / searchMedian);
  std::printf("\n%-52s %-10s %s\n", "goal", "figure", "");
  std::printf("%-52s %-10.3f %s\n", "search under 10% of cat, one process", toCat,
              toCat < 0.10 ? "met" : "MISSED");
  std::printf("%-52s %-10.3f %s\n", "search under 10% of cat, one process per file", toCatEach,
              toCatEach < 0.10 ? "met" : "MISSED");
  std::printf("%-52s %-10s %s\n", "search never over 0.5 s",
              (std::to_string(static_cast<int>(searchMax * 1e3 + 0.5)) + " ms").c_str(),
              searchMax <= 0.5 ? "met" : "MISSED");
  std::printf("\nfact prefix.search_ms %.2f\nfact prefix.search_max_ms %.2f\n", searchMedian * 1e3,
              searchMax * 1e3);
  std::printf("fact prefix.cat_ms %.2f\nfact prefix.cat_each_ms %.2f\n", Median(times[kCat]) * 1e3,
              Median(times[kCatEach]) * 1e3);
  std::printf("fact prefix.search_to_cat %.4f\nfact prefix.search_to_cat_each %.4f\n", toCat,
              toCatEach);
  std::printf("fact prefix.former_ms %.1f\n", formerTime * 1e3);

  // What the search spent of its budget: every prefix read whole.
  PrefixSearchReport report;
  const bool whole = SearchWithReport(home.expected, report);
  std::printf(
      "\nthe search read %llu of its %llu bytes and opened %llu of its %llu files; every prefix "
      "searched: %s\n",
      static_cast<unsigned long long>(report.spent.bytes),
      static_cast<unsigned long long>(kSearchBudget.bytes),
      static_cast<unsigned long long>(report.spent.files),
      static_cast<unsigned long long>(kSearchBudget.files),
      whole && report.examined[static_cast<std::size_t>(PrefixSource::kSteam)] ==
                   static_cast<std::size_t>(prefixes)
          ? "yes"
          : "NO");
  std::printf("fact prefix.search_bytes %llu\nfact prefix.searched_whole %s\n",
              static_cast<unsigned long long>(report.spent.bytes), whole ? "true" : "false");
  return 0;
}

int Main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 21;
  const int prefixes = argc > 2 ? std::atoi(argv[2]) : 150;
  const int mib = argc > 3 ? std::atoi(argv[3]) : 5;
  const int hostile = argc > 4 ? std::atoi(argv[4]) : 5;
  if (rounds < 1 || prefixes < 1 || mib < 1 || hostile < 0) {
    std::fputs("usage: zorep_prefix_bench [ROUNDS [PREFIXES [MIB [HOSTILE]]]]\n", stderr);
    return 2;
  }
  const int status = ManyPrefixes(rounds, prefixes, mib);
  return status != 0 || hostile == 0 ? status : Hostile(hostile);
}

}  // namespace
}  // namespace zorep::bench

int main(int argc, char** argv) {
  return zorep::bench::Main(argc, argv);
}
