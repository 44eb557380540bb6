// Reading a Wine prefix's system.reg, over texts handed in as a byte source.
#include "paths/game/system_reg.h"
#include "paths/game/install_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/platform.h"
#include "support/test_support.h"

namespace zorep {
namespace {

using test::RegistrySection;

// The bytes of a text, handed out `step` at a time.
struct TextSource {
  // The whole file's text.
  std::string text;
  // The most bytes one Read hands out, to test reads that split lines anywhere.
  std::size_t step;
  std::size_t position = 0;

  // Hands out the smaller of what remains, the caller's capacity and `step`; once everything is
  // handed out it returns 0.
  static std::size_t Read(void* context, char* buffer, std::size_t capacity) {
    auto& source = *static_cast<TextSource*>(context);
    std::size_t count = source.text.size() - source.position;
    count = std::min({count, capacity, source.step});
    std::memcpy(buffer, source.text.data() + source.position, count);
    source.position += count;
    return count;
  }
};

// Lookups always name the native key; the tests expect the 32-bit view's section to be found for
// it too.
constexpr char kKey[] = "Software\\Kelvane\\Setup";
constexpr char kView32[] = "Software\\Wow6432Node\\Kelvane\\Setup";

// MayHoldRegistryKey for the game's key over `text` handed out `step` bytes
// at a time, through a chunk of `chunk` bytes.
// A yes comes with the offset of the header, which must be one of a line of
// the key, the first of them.
bool QuickLook(const std::string& text, std::size_t step, std::size_t chunk) {
  TextSource source{text, step};
  std::string buffer(chunk, 'x');
  // Set to a value other than the expected one, so the test sees that the function writes `start`.
  std::size_t start = 1;
  const bool may =
      MayHoldRegistryKey(ByteSource{&source, TextSource::Read}, kKey, buffer.data(), chunk, start);
  // A no, or a chunk too small to look through, must report offset 0.
  if (!may || chunk < 79) {
    EXPECT_EQ(start, 0U);
    return may;
  }
  // Headers match in any case, so the expected offset is searched in a lower-cased copy; the
  // header texts carry backslashes doubled, as system.reg writes them.
  std::string lower = text;
  for (char& c : lower) {
    c = LowerAscii(c);
  }
  std::size_t first = std::string::npos;
  for (const std::string header :
       {"[software\\\\kelvane\\\\setup]", "[software\\\\wow6432node\\\\kelvane\\\\setup]"}) {
    for (std::size_t at = lower.find(header); at != std::string::npos;
         at = lower.find(header, at + 1)) {
      // Only a header at the file's start or just after a line end counts. The first such place
      // for each view is kept, and the earlier of the two views wins: with the 32-bit header at
      // 500 and the native one at 120, the expected start is 120.
      if (at == 0 || lower[at - 1] == '\n') {
        first = std::min(first, at);
        break;
      }
    }
  }
  EXPECT_EQ(start, first);
  return may;
}

// The answer for value `name` of the game's key in `text`: the value, or
// "<no key>" or "<no value>".  Read in steps of 1, 7 and 4096 bytes, which
// must all agree.
std::string Lookup(const std::string& text, const char* name = "Kz_arc",
                   std::size_t capacity = kPathCapacity) {
  std::string answers[3];
  const std::size_t steps[] = {1, 7, 4096};
  for (int i = 0; i < 3; ++i) {
    TextSource source{text, steps[i]};
    // Filled with 'x', so a reader that answers without a value but leaves bytes in the buffer is
    // caught by the check below.
    std::string buffer(capacity, 'x');
    const RegistryAnswer answer = FindRegistryString(ByteSource{&source, TextSource::Read}, kKey,
                                                     name, buffer.data(), capacity);
    if (answer == RegistryAnswer::kString) {
      // Read up to the first NUL, which is where the reader's value ends.
      answers[i] = buffer.c_str();
    } else {
      EXPECT_EQ(buffer[0], '\0') << "an answer without a value leaves the buffer empty";
      answers[i] = answer == RegistryAnswer::kNoKey ? "<no key>" : "<no value>";
    }
  }
  EXPECT_EQ(answers[0], answers[1]);
  EXPECT_EQ(answers[0], answers[2]);
  // The quick look never says no where the reader finds the key.
  if (answers[0] != "<no key>") {
    EXPECT_TRUE(QuickLook(text, 4096, 4096));
    // A 100-byte chunk read 7 bytes at a time puts headers across both chunk and read edges.
    EXPECT_TRUE(QuickLook(text, 7, 100));
  }
  return answers[0];
}

// A system.reg with the 32-bit view's section alone.
std::string InView32(const std::string& lines) {
  return test::SystemRegText({{kView32, lines}});
}

// Escapes of UTF-16 units come back as UTF-8, with a lone surrogate as '?'. Number and binary
// types, an unterminated string and a missing value all give no value. Of two lines for the same
// name, the first is taken.
TEST(RegistryText, ValueTypesAndEscapes) {
  struct Case {
    const char* what;
    std::string line;
    std::string expected;
  } const cases[] = {
      {"plain string", R"("Kz_arc"="C:\\Games\\X")", R"(C:\Games\X)"},
      {"expandable string", R"("Kz_arc"=str(2):"C:\\Games\\X")", R"(C:\Games\X)"},
      {"name in another case", R"("KZ_ARC"="C:\\Games\\X")", R"(C:\Games\X)"},
      {"quotes and non-ASCII", R"("Kz_arc"="C:\\\x8868\x793a \"q\" \x30b2\x30fc\x30e0")",
       "C:\\表示 \"q\" ゲーム"},
      {"short escape before a non-hex character", R"("Kz_arc"="C:\\\x8868z")", "C:\\表z"},
      {"surrogate pair", R"("Kz_arc"="C:\\\xd83c\xdfae")", "C:\\🎮"},
      {"lone surrogate", R"("Kz_arc"="C:\\\xd83c")", "C:\\?"},
      {"octal escape", R"("Kz_arc"="C:\\a\101")", "C:\\aA"},
      {"letter escapes", R"("Kz_arc"="\t\q")", "\tq"},
      {"stops at an embedded NUL", R"("Kz_arc"="C:\\X\0Y")", "C:\\X"},
      {"CR LF line end", "\"Kz_arc\"=\"C:\\\\X\"\r", "C:\\X"},
      {"the first of two",
       R"("Kz_arc"="A")"
       "\n"
       R"("Kz_arc"="B")",
       "A"},
      {"empty", R"("Kz_arc"="")", ""},
      {"number", R"("Kz_arc"=dword:00000043)", "<no value>"},
      {"binary", R"("Kz_arc"=hex:43,3a,00)", "<no value>"},
      {"unterminated", R"("Kz_arc"="C:\\X)", "<no value>"},
      {"other value only", R"("Other"="C:\\X")", "<no value>"},
      {"no value at all", "", "<no value>"},
  };
  // Labels any failure in the loop with the case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Lookup(InView32(c.line)), c.expected);
  }
}

// The 32-bit view's section decides even when it lacks the value and the native section has it:
// that case is no value, not the native path.
TEST(RegistryText, TheThirtyTwoBitViewWinsWhereverItStands) {
  const std::string native = test::StringValueLine("Kz_arc", "C:\\Native");
  const std::string view32 = test::StringValueLine("Kz_arc", "C:\\Wow");
  struct Case {
    const char* what;
    std::string text;
    std::string expected;
  } const cases[] = {
      {"native first", test::SystemRegText({{kKey, native}, {kView32, view32}}), "C:\\Wow"},
      {"32-bit first", test::SystemRegText({{kView32, view32}, {kKey, native}}), "C:\\Wow"},
      {"32-bit key without the value",
       test::SystemRegText({{kKey, native}, {kView32, R"("Other"="1")"}}), "<no value>"},
      {"native only, in lower case", test::SystemRegText({{"software\\kelvane\\setup", native}}),
       "C:\\Native"},
      {"native key without the value", test::SystemRegText({{kKey, ""}}), "<no value>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Lookup(c.text), c.expected);
  }
}

// A subkey, or a key whose name only starts with the game's, does not hold the game's values;
// value lines before any header belong to no key.
TEST(RegistryText, TheValueMustBeInTheKeysOwnSection) {
  const std::string value = test::StringValueLine("Kz_arc", "C:\\X");
  struct Case {
    const char* what;
    std::string text;
    std::string expected;
  } const cases[] = {
      {"a subkey and a longer name",
       test::SystemRegText({{kView32, R"("Other"="1")"},
                            {std::string(kView32) + "\\Sub", value},
                            {std::string(kView32) + "x", value}}),
       "<no value>"},
      {"another key", test::SystemRegText({{"Software\\Other", value}}), "<no key>"},
      {"empty file", "", "<no key>"},
      {"brackets and quotes only", "\n\n[\n]\n\"\n", "<no key>"},
      {"value line before any key", value + "\n", "<no key>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Lookup(c.text), c.expected);
  }
}

// A 70000-byte line is skipped to its end: a value that long is no value, and a good line after
// long junk is still found.
TEST(RegistryText, LongLinesAreSkippedWhole) {
  const std::string longValue = test::StringValueLine("Kz_arc", "C:\\" + std::string(70000, 'a'));
  EXPECT_EQ(Lookup(InView32(longValue)), "<no value>");
  const std::string longJunk =
      std::string(70000, '[') + "\n" +
      InView32(std::string(70000, 'z') + "\n" + test::StringValueLine("Kz_arc", "C:\\Y"));
  EXPECT_EQ(Lookup(longJunk), "C:\\Y");
}

TEST(RegistryText, AValueTooLongForTheBufferIsNoValue) {
  const std::string text = InView32(test::StringValueLine("Kz_arc", "C:\\abcdef"));
  // "C:\abcdef" is nine bytes, so a capacity of 10 holds it with its terminator; at 9 the answer
  // is no value, not a cut value.
  EXPECT_EQ(Lookup(text, "Kz_arc", 10), "C:\\abcdef") << "nine bytes and the terminator fit";
  EXPECT_EQ(Lookup(text, "Kz_arc", 9), "<no value>");
  // kPathCapacity characters plus the terminator exceed the default capacity.
  EXPECT_EQ(Lookup(InView32(test::StringValueLine("Kz_arc", std::string(kPathCapacity, 'a')))),
            "<no value>");
}

// A null value name asks only whether the key exists: kNoValue when its section is there, kNoKey
// otherwise.
TEST(RegistryText, WithoutAValueNameOnlyTheKeyCounts) {
  for (const auto& [text, expected] :
       {std::pair{InView32(""), RegistryAnswer::kNoValue},
        std::pair{test::SystemRegText({{kKey, ""}}), RegistryAnswer::kNoValue},
        std::pair{std::string("junk"), RegistryAnswer::kNoKey}}) {
    TextSource source{text, 4096};
    char ignored[1];
    EXPECT_EQ(FindRegistryString(ByteSource{&source, TextSource::Read}, kKey, nullptr, ignored,
                                 sizeof ignored),
              expected)
        << text;
  }
}

// A file without end, such as a device behind a link: the lookup stops at
// its bound, or as soon as the key is found when only the key was asked for.
TEST(RegistryText, ReadsNoMoreThanItsBound) {
  // The first read hands out only the start text; every later read fills the whole capacity with
  // 'a', without end.
  struct Endless {
    std::string start;
    std::size_t delivered = 0;
    static std::size_t Read(void* context, char* buffer, std::size_t capacity) {
      auto& endless = *static_cast<Endless*>(context);
      std::memset(buffer, 'a', capacity);
      if (endless.delivered == 0) {
        capacity = std::min(capacity, endless.start.size());
        endless.start.copy(buffer, capacity);
      }
      endless.delivered += capacity;
      return capacity;
    }
  };
  char value[kPathCapacity];
  Endless junk{"junk\n"};
  EXPECT_EQ(
      FindRegistryString(ByteSource{&junk, Endless::Read}, kKey, "Kz_arc", value, sizeof value),
      RegistryAnswer::kNoKey);
  // With no key in sight, the reader takes exactly kMostRegistryBytes before answering.
  EXPECT_EQ(junk.delivered, kMostRegistryBytes);
  Endless keyFirst{test::SystemRegText({{kKey, ""}})};
  EXPECT_EQ(
      FindRegistryString(ByteSource{&keyFirst, Endless::Read}, kKey, nullptr, value, sizeof value),
      RegistryAnswer::kNoValue);
  // When only the key is asked for and its header comes first, the reader stops well short of its
  // bound.
  EXPECT_LT(keyFirst.delivered, std::size_t{65536});
}

// Drive letters map to lower-case entries under <prefix>/dosdevices, and every separator becomes
// '/', with trailing ones dropped. Relative paths, UNC names, non-letter drives, drive-relative
// "C:X" and the empty text are refused. The last two cases show that a result fits only with room
// for its terminator.
TEST(RegistryText, WindowsPathsBecomePathsInThePrefix) {
  struct Case {
    const char* windows;
    std::size_t capacity;
    const char* expected;  // null: refused
  } const cases[] = {
      {"C:\\Games\\X", kPathCapacity, "/p/dosdevices/c:/Games/X"},
      {"d:\\X", kPathCapacity, "/p/dosdevices/d:/X"},
      {"C:", kPathCapacity, "/p/dosdevices/c:"},
      {"C:/mixed\\seps", kPathCapacity, "/p/dosdevices/c:/mixed/seps"},
      {"C:\\X\\", kPathCapacity, "/p/dosdevices/c:/X"},
      {"C:\\X\\/\\", kPathCapacity, "/p/dosdevices/c:/X"},
      {"C:\\", kPathCapacity, "/p/dosdevices/c:"},
      {"Games\\X", kPathCapacity, nullptr},
      {"\\\\server\\share", kPathCapacity, nullptr},
      {"1:\\X", kPathCapacity, nullptr},
      {"C:X", kPathCapacity, nullptr},
      {"", kPathCapacity, nullptr},
      {"C:\\X", sizeof "/p/dosdevices/c:/X", "/p/dosdevices/c:/X"},
      {"C:\\X", sizeof "/p/dosdevices/c:/X" - 1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.windows);
    std::string buffer(c.capacity, 'x');
    const bool done = WindowsPathInPrefix("/p", c.windows, buffer.data(), c.capacity);
    EXPECT_EQ(done, c.expected != nullptr);
    // A refusal must leave the buffer empty.
    EXPECT_EQ(std::string(buffer.c_str()), c.expected != nullptr ? c.expected : "");
  }
}

// The quick look at a system.reg: a header of either view at the start of
// a line, wherever the reads and the chunk split the file.
TEST(RegistryQuickLook, FindsTheHeaderOfEitherView) {
  const std::string value = test::StringValueLine("Kz_arc", "C:\\X");
  const std::string filler = test::SystemRegText({{"Software\\Classes\\A", value}});
  struct Case {
    const char* what;
    std::string text;
    bool expected;
  } const cases[] = {
      {"the 32-bit view", filler + InView32(value), true},
      {"the native view, in lower case",
       filler + test::SystemRegText({{"software\\KELVANE\\setup", ""}}), true},
      {"the header first in the file, without a line end", "[Software\\\\Kelvane\\\\Setup]", true},
      {"after a CR LF", "x\r\n[Software\\\\Kelvane\\\\Setup] 1\r\n", true},
      {"neither", filler, false},
      {"a subkey and a longer name",
       test::SystemRegText({{std::string(kKey) + "\\Sub", ""}, {std::string(kView32) + "x", ""}}),
       false},
      {"not at the start of a line", "x[Software\\\\Kelvane\\\\Setup]\n", false},
      {"inside a value", "\"a\"=\"[Software\\\\Kelvane\\\\Setup]\"\n", false},
      {"single backslashes", "[Software\\Kelvane\\Setup]\n", false},
      {"cut at the end of the file", "\n[Software\\\\Kelvane\\\\Setup", false},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // From the smallest chunk that still looks (79) up to 1 MiB, each read in steps of 1, 7 and
    // 4096 bytes.
    for (const std::size_t chunk : {79, 100, 4096, 1 << 20}) {
      for (const std::size_t step : {1, 7, 4096}) {
        EXPECT_EQ(QuickLook(c.text, step, chunk), c.expected) << chunk << " " << step;
      }
    }
  }

  // The header at every place around the edges of 100-byte chunks.
  const std::string header = "\n[Software\\\\Wow6432Node\\\\Kelvane\\\\Setup] 1\n";
  // 300 positions move the header across the edges of the first and second 100-byte chunks.
  for (std::size_t before = 0; before < 300; ++before) {
    SCOPED_TRACE(before);
    const std::string text = std::string(before, 'a') + header;
    EXPECT_TRUE(QuickLook(text, 4096, 100));
    // Dropping the last four bytes removes the closing bracket, so the cut header must not count.
    EXPECT_FALSE(QuickLook(text.substr(0, text.size() - 4), 4096, 100));
  }
}

TEST(RegistryQuickLook, ABoundAndTooSmallAChunk) {
  struct Endless {
    std::size_t delivered = 0;
    static std::size_t Read(void* context, char* buffer, std::size_t capacity) {
      auto& endless = *static_cast<Endless*>(context);
      std::memset(buffer, 'a', capacity);
      endless.delivered += capacity;
      return capacity;
    }
  };
  Endless endless;
  std::string chunk(1 << 20, 'x');
  std::size_t start = 1;
  // Endless 'a' through a 1 MiB chunk: the look reads exactly the bound, then says no.
  EXPECT_FALSE(MayHoldRegistryKey(ByteSource{&endless, Endless::Read}, kKey, chunk.data(),
                                  chunk.size(), start));
  EXPECT_EQ(endless.delivered, kMostRegistryBytes);

  // 39 bytes of the 32-bit view's header, and the byte before it: a chunk
  // must hold them twice and one more, or the reader decides.
  EXPECT_FALSE(QuickLook("", 4096, 79));
  EXPECT_TRUE(QuickLook("", 4096, 78));
}

}  // namespace
}  // namespace zorep
