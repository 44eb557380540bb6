// How a name typed at a terminal prompt is understood, over a faked set of
// existing files.
#include "ui/terminal/typed_name.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/platform.h"

namespace zorep::terminal {
namespace {

// This is a global because `Exists` goes in as a plain function and cannot capture. Each test
// points it at its own set and resets it at the end.
std::set<std::string>* existing = nullptr;

bool Exists(const char* path) {
  return existing->count(path) != 0;
}

TEST(TypedName, AsTheDialogAndAPasteMeanIt) {
  // These names exist literally, with a quote, a backslash and a trailing blank. The last four
  // cases show that an existing literal name is taken as typed, without unquoting or trimming.
  std::set<std::string> files = {"/save/it's.dat", "/save/\"q\".dat", "/save/a\\ b",
                                 "/save/trail "};
  existing = &files;
  struct Case {
    const char* what;
    const char* typed;
    const char* folder;
    const char* expected;  // "" for kEmpty
  } const cases[] = {
      {"relative, in the proposal's or dialog's folder", "Save01.dat", "/save", "/save/Save01.dat"},
      {"relative, in the root", "x.dat", "/", "/x.dat"},
      {"relative with a folder", "sub/x.dat", "/work", "/work/sub/x.dat"},
      {"absolute", "/abs/x.dat", "/save", "/abs/x.dat"},
      {"home alone", "~", "/save", "/home/u"},
      {"in the home folder", "~/x.dat", "/save", "/home/u/x.dat"},
      {"another user's home is not expanded", "~bob/x", "/save", "/save/~bob/x"},
      {"single quotes", "'/my games/x.dat'", "/save", "/my games/x.dat"},
      {"double quotes, relative", "\"my x.dat\"", "/save", "/save/my x.dat"},
      {"quotes keep backslashes and ~", "'~/a\\ b'", "/save", "/save/~/a\\ b"},
      {"one quote alone stays", "'x.dat", "/save", "/save/'x.dat"},
      {"escaped spaces", "/my\\ games/x\\ 1.dat", "/save", "/my games/x 1.dat"},
      {"trailing blanks", "/a/x.dat  \t", "/save", "/a/x.dat"},
      {"quoted with a trailing blank", "'/a b/x.dat' ", "/save", "/a b/x.dat"},
      {"an escaped trailing blank stays", "x\\ ", "/save", "/save/x "},
      {"blanks only", "   ", "/save", ""},
      {"empty quotes", "''", "/save", ""},
      {"existing literal name with a quote", "it's.dat", "/save", "/save/it's.dat"},
      {"existing literal name in quotes", "\"q\".dat", "/save", "/save/\"q\".dat"},
      {"existing literal name with a backslash", "a\\ b", "/save", "/save/a\\ b"},
      {"existing literal name with a trailing blank", "trail ", "/save", "/save/trail "},
  };
  // The "~bob" case shows that only a bare "~" or "~/" is expanded. A lone quote stays, because it
  // has no partner. Inside single quotes, backslashes and "~" stay literal.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    char name[kPathCapacity];
    const TypedName result =
        ResolveTypedName(c.typed, {c.folder, "/home/u", Exists}, name, sizeof name);
    // An empty expectation stands for `kEmpty`, and `name` is not checked then.
    if (c.expected[0] == '\0') {
      EXPECT_EQ(result, TypedName::kEmpty);
    } else {
      EXPECT_EQ(result, TypedName::kName);
      EXPECT_STREQ(name, c.expected);
    }
  }
  existing = nullptr;
}

TEST(TypedName, WithoutAHomeTildeStaysAName) {
  std::set<std::string> none;
  existing = &none;
  char name[kPathCapacity];
  // With HOME missing or empty, "~/x" stays a name and is joined to the folder.
  for (const char* home : {static_cast<const char*>(nullptr), ""}) {
    EXPECT_EQ(ResolveTypedName("~/x", {"/save", home, Exists}, name, sizeof name),
              TypedName::kName);
    EXPECT_STREQ(name, "/save/~/x");
  }
  existing = nullptr;
}

TEST(TypedName, TheWholeNameMustFitTheBuffer) {
  std::set<std::string> none;
  existing = &none;
  // The length counted is that of the joined name, folder included, not only the typed part.
  char name[16];
  // "/save/" and ten bytes: 16 with the terminator does not fit; nine do.
  EXPECT_EQ(ResolveTypedName("0123456789", {"/save", nullptr, Exists}, name, sizeof name),
            TypedName::kTooLong);
  EXPECT_EQ(ResolveTypedName("012345678", {"/save", nullptr, Exists}, name, sizeof name),
            TypedName::kName);
  EXPECT_STREQ(name, "/save/012345678");
  existing = nullptr;
}

}  // namespace
}  // namespace zorep::terminal
