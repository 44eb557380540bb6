// The platform's calls for other programs on POSIX systems: what standard
// input is, whether a file can be run, a program run with its output read
// through a pipe, whether a display server listens, and this program's own
// file.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/test_support.h"

namespace zorep::platform {
namespace {

// Puts `descriptor` in the place of standard input (or closes standard
// input, for -1) for the object's lifetime.
class StandardInputAs {
 public:
  // The duplicate keeps the caller's standard input open so the destructor can put it back; -1
  // leaves descriptor 0 closed.
  explicit StandardInputAs(int descriptor) : saved_(dup(STDIN_FILENO)) {
    if (descriptor < 0) {
      close(STDIN_FILENO);
    } else {
      dup2(descriptor, STDIN_FILENO);
    }
  }
  ~StandardInputAs() {
    // The saved copy is restored first and then closed, so descriptor 0 is the caller's again
    // after each case.
    dup2(saved_, STDIN_FILENO);
    close(saved_);
  }

 private:
  int saved_;
};

// /dev/null, a folder and a closed standard input all count as kOther; only a pipe and a regular
// file have kinds of their own.
TEST(StandardInput, EachKind) {
  test::TempFolder folder;
  const std::string file = folder.Child("answers.txt");
  test::WriteBytes(file, "game.dat\n");
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  const int regular = open(file.c_str(), O_RDONLY);
  const int devNull = open("/dev/null", O_RDONLY);
  const int directory = open(folder.path().c_str(), O_RDONLY | O_DIRECTORY);
  struct Case {
    const char* name;
    int descriptor;
    InputKind expected;
  } const cases[] = {
      {"a pipe", pipeEnds[0], InputKind::kPipe}, {"a file", regular, InputKind::kFile},
      {"/dev/null", devNull, InputKind::kOther}, {"a folder", directory, InputKind::kOther},
      {"none", -1, InputKind::kOther},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StandardInputAs input(c.descriptor);
    EXPECT_EQ(StandardInputKind(), c.expected);
  }
  // The pipe's write end is closed too, though no case uses it.
  for (int descriptor : {pipeEnds[0], pipeEnds[1], regular, devNull, directory}) {
    close(descriptor);
  }
}

TEST(Programs, OnlyARegularFileThatMayBeRunIsExecutable) {
  test::TempFolder folder;
  const std::string plain = folder.Child("plain");
  const std::string runnable = folder.Child("runnable");
  test::WriteBytes(plain, "#!/bin/sh\n");
  test::WriteBytes(runnable, "#!/bin/sh\n");
  ASSERT_EQ(chmod(runnable.c_str(), 0755), 0);
  EXPECT_TRUE(IsExecutableFile(runnable.c_str()));
  EXPECT_FALSE(IsExecutableFile(plain.c_str()));
  EXPECT_FALSE(IsExecutableFile(folder.path().c_str()));
  EXPECT_FALSE(IsExecutableFile(folder.Child("missing").c_str()));
}

struct Outcome {
  bool started;
  std::string output;
  std::size_t length;
  int status;
};

Outcome RunOf(std::vector<const char*> arguments, std::size_t capacity = 256) {
  // The terminating null makes the list an argument vector of the usual form.
  arguments.push_back(nullptr);
  // Filling with 'z' shows any byte the call leaves unwritten; output.data() is read as a string,
  // so the call must end what it writes with a terminator.
  std::vector<char> output(capacity, 'z');
  Outcome run{};
  run.started = RunProgram(arguments.data(), output.data(), capacity, run.length, run.status);
  run.output = output.data();
  return run;
}

TEST(Programs, OutputAndExitStatus) {
  struct Case {
    const char* name;
    std::vector<const char*> arguments;
    std::size_t capacity;
    Outcome expected;
  } const cases[] = {
      {"output, from the path",
       {"printf", "%s\\n", "/home/u/セーブ.dat"},
       256,
       {true, "/home/u/セーブ.dat\n", 22, 0}},
      {"arguments taken as they are",
       {"printf", "[%s]", "a b", "$HOME", "*", "'"},
       256,
       {true, "[a b][$HOME][*][']", 18, 0}},
      {"an exit status", {"sh", "-c", "printf no; exit 7"}, 256, {true, "no", 2, 7}},
      {"cancelled", {"false"}, 256, {true, "", 0, 1}},
      {"a signal", {"sh", "-c", "kill -TERM $$"}, 256, {true, "", 0, 128 + 15}},
      {"more than fits", {"printf", "abcdefgh"}, 4, {true, "abc", 8, 0}},
      {"exactly what fits", {"printf", "abc"}, 4, {true, "abc", 3, 0}},
      {"standard input is empty", {"cat"}, 256, {true, "", 0, 0}},
      {"standard error is dropped", {"sh", "-c", "echo said >&2"}, 256, {true, "", 0, 0}},
      {"no such program", {"/nonexistent/zenity"}, 256, {false, "", 0, -1}},
      {"not found on the path", {"zorep-no-such-program"}, 256, {false, "", 0, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome run = RunOf(c.arguments, c.capacity);
    EXPECT_EQ(run.started, c.expected.started);
    EXPECT_EQ(run.output, c.expected.output);
    EXPECT_EQ(run.length, c.expected.length);
    EXPECT_EQ(run.status, c.expected.status);
  }
}

// A program that writes without end is read up to a bound, then gets a
// closed pipe: the call returns.
TEST(Programs, EndlessOutputIsCutOff) {
  // With a 64-byte buffer, at least 1 << 20 bytes are read and dropped before the pipe is closed;
  // the program then dies of SIGPIPE, reported as 128 plus its number.
  const Outcome run = RunOf({"yes"}, 64);
  EXPECT_TRUE(run.started);
  EXPECT_EQ(run.output.substr(0, 6), "y\ny\ny\n");
  EXPECT_GE(run.length, std::size_t{1} << 20);
  EXPECT_EQ(run.status, 128 + 13);  // SIGPIPE
}

// With standard input and output closed (as a program may be started), the
// pipe takes their numbers; the program's own streams are still its own.
TEST(Programs, ClosedStandardStreamsOfTheCaller) {
  const int savedInput = dup(STDIN_FILENO);
  const int savedOutput = dup(STDOUT_FILENO);
  close(STDIN_FILENO);
  // With 0 and 1 closed, the pipe's descriptors may take those numbers; cat still meets an empty
  // input and the output is still captured.
  close(STDOUT_FILENO);
  const Outcome run = RunOf({"sh", "-c", "cat; printf out"});
  dup2(savedInput, STDIN_FILENO);
  dup2(savedOutput, STDOUT_FILENO);
  close(savedInput);
  close(savedOutput);
  EXPECT_TRUE(run.started);
  EXPECT_EQ(run.output, "out");
  EXPECT_EQ(run.status, 0);
}

// A socket of the test's own that listens, for the object's lifetime.
class Listening {
 public:
  Listening(int family, const sockaddr* address, socklen_t length)
      : descriptor_(socket(family, SOCK_STREAM, 0)) {
    // A backlog of 1 is enough, since each check makes a single connection.
    EXPECT_EQ(bind(descriptor_, address, length), 0);
    EXPECT_EQ(listen(descriptor_, 1), 0);
  }
  ~Listening() { close(descriptor_); }
  int Descriptor() const { return descriptor_; }

 private:
  int descriptor_;
};

TEST(Display, ASocketAnswersOnlyWhereSomethingListens) {
  test::TempFolder folder;
  const std::string path = folder.Child("X7");
  sockaddr_un local = {};
  local.sun_family = AF_UNIX;
  // local was zeroed, so the copy without a terminator still leaves sun_path ending in a zero
  // byte.
  path.copy(local.sun_path, path.size());
  {
    const Listening server(AF_UNIX, reinterpret_cast<const sockaddr*>(&local), sizeof local);
    EXPECT_TRUE(LocalSocketAnswers(path.c_str(), false));
  }
  // Closing the server leaves the socket file in place, but nothing accepts a connection on it.
  EXPECT_FALSE(LocalSocketAnswers(path.c_str(), false)) << "its file stays, but nobody listens";
  EXPECT_FALSE(LocalSocketAnswers(folder.Child("none").c_str(), false));
  // A missing path does not answer, whichever value the second argument has.
  EXPECT_FALSE(LocalSocketAnswers(folder.Child("none").c_str(), true));

  sockaddr_in host = {};
  host.sin_family = AF_INET;
  host.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  unsigned port;
  {
    // sin_port is still zero, so bind takes a free port from the system; getsockname reads it
    // back.
    const Listening server(AF_INET, reinterpret_cast<const sockaddr*>(&host), sizeof host);
    socklen_t length = sizeof host;
    ASSERT_EQ(getsockname(server.Descriptor(), reinterpret_cast<sockaddr*>(&host), &length), 0);
    port = ntohs(host.sin_port);
    EXPECT_TRUE(HostAnswers("127.0.0.1", port));
  }
  EXPECT_FALSE(HostAnswers("127.0.0.1", port)) << "closed again";
  // Names under .invalid are reserved and never resolve.
  EXPECT_FALSE(HostAnswers("no-such-host.invalid", 6000));
}

TEST(OwnProgram, IsThisTestProgram) {
  // Starting with "poison" shows that the call overwrites the buffer.
  char path[4096] = "poison";
  ASSERT_TRUE(ReadOwnProgram(path, sizeof path));
  EXPECT_EQ(std::string(path).substr(std::string(path).rfind('/') + 1), "zorep_tests");
  char tiny[4] = "abc";
  // Four bytes are too few for the program's path, and on failure the buffer is left as an empty
  // string.
  EXPECT_FALSE(ReadOwnProgram(tiny, sizeof tiny));
  EXPECT_STREQ(tiny, "");
}

}  // namespace
}  // namespace zorep::platform
