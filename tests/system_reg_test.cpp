// Reading a Wine prefix's system.reg, over texts handed in as a byte source.
#include "paths/system_reg.h"
#include "paths/install_folder.h"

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
  std::string text;
  std::size_t step;
  std::size_t position = 0;

  static std::size_t Read(void* context, char* buffer, std::size_t capacity) {
    auto& source = *static_cast<TextSource*>(context);
    std::size_t count = source.text.size() - source.position;
    count = std::min({count, capacity, source.step});
    std::memcpy(buffer, source.text.data() + source.position, count);
    source.position += count;
    return count;
  }
};

constexpr char kKey[] = "Software\\Kelvane\\Setup";
constexpr char kView32[] = "Software\\Wow6432Node\\Kelvane\\Setup";

// The answer for value `name` of the game's key in `text`: the value, or
// "<no key>" or "<no value>".  Read in steps of 1, 7 and 4096 bytes, which
// must all agree.
std::string Lookup(const std::string& text, const char* name = "Kz_arc",
                   std::size_t capacity = kPathCapacity) {
  std::string answers[3];
  const std::size_t steps[] = {1, 7, 4096};
  for (int i = 0; i < 3; ++i) {
    TextSource source{text, steps[i]};
    std::string buffer(capacity, 'x');
    const RegistryAnswer answer = FindRegistryString(ByteSource{&source, TextSource::Read}, kKey,
                                                     name, buffer.data(), capacity);
    if (answer == RegistryAnswer::kString) {
      answers[i] = buffer.c_str();
    } else {
      EXPECT_EQ(buffer[0], '\0') << "an answer without a value leaves the buffer empty";
      answers[i] = answer == RegistryAnswer::kNoKey ? "<no key>" : "<no value>";
    }
  }
  EXPECT_EQ(answers[0], answers[1]);
  EXPECT_EQ(answers[0], answers[2]);
  return answers[0];
}

std::string InView32(const std::string& lines) {
  return test::SystemRegText({{kView32, lines}});
}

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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Lookup(InView32(c.line)), c.expected);
  }
}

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
  EXPECT_EQ(Lookup(text, "Kz_arc", 10), "C:\\abcdef") << "nine bytes and the terminator fit";
  EXPECT_EQ(Lookup(text, "Kz_arc", 9), "<no value>");
  EXPECT_EQ(Lookup(InView32(test::StringValueLine("Kz_arc", std::string(kPathCapacity, 'a')))),
            "<no value>");
}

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
  EXPECT_EQ(junk.delivered, kMostRegistryBytes);
  Endless keyFirst{test::SystemRegText({{kKey, ""}})};
  EXPECT_EQ(
      FindRegistryString(ByteSource{&keyFirst, Endless::Read}, kKey, nullptr, value, sizeof value),
      RegistryAnswer::kNoValue);
  EXPECT_LT(keyFirst.delivered, std::size_t{65536});
}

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
      {"C:\\X\\", kPathCapacity, "/p/dosdevices/c:/X/"},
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
    EXPECT_EQ(std::string(buffer.c_str()), c.expected != nullptr ? c.expected : "");
  }
}

}  // namespace
}  // namespace zorep
