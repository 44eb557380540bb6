// Every code page 932 text of zorep, decoded and compared with what it says.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "report/stage_report.h"
#include "report/stage_titles.h"
#include "support/expected_texts.h"
#include "support/test_support.h"
#include "ui/win32/dialog_words.h"

namespace zorep {
namespace {

using test::Cp932ToUtf8;
namespace readable = test::readable;

// Each part followed by its NUL; the literal's own NUL closes the list.
template <std::size_t Count>
std::string NulSeparated(const char* const (&parts)[Count]) {
  std::string joined;
  for (const char* part : parts) {
    joined += part;
    joined += '\0';
  }
  return joined;
}

struct TextCase {
  const char* name;
  std::string bytes;  // the constant without the literal's own NUL
  std::string says;
};

// A constant of the sources: its name and its bytes.
#define CONSTANT(constant) #constant, std::string(constant, sizeof constant - 1)

TEST(Cp932Texts, EachTextSaysWhatItStandsFor) {
  const TextCase texts[] = {
      {CONSTANT(win32::kOpenTitle), readable::kOpenTitle},
      {CONSTANT(win32::kSaveTitle), readable::kSaveTitle},
      {CONSTANT(win32::kOpenFilter), NulSeparated(readable::kOpenFilter)},
      {CONSTANT(win32::kSaveFilter), NulSeparated(readable::kSaveFilter)},
      {CONSTANT(win32::kNotSaveFileText), readable::kNotSaveFile},
      {CONSTANT(win32::kReplaceExtendedText), readable::kReplaceExtended},
      {CONSTANT(win32::kCannotCreateText), readable::kCannotCreate},
      {CONSTANT(win32::kWriteFailedText), readable::kWriteFailed},
      {CONSTANT(win32::kWriteFailedLeftoverText), readable::kWriteFailedLeftover},
      {CONSTANT(win32::kWrittenUnconfirmedText), readable::kWrittenUnconfirmed},
      {CONSTANT(win32::kCannotOpenSaveText), readable::kCannotOpenSave},
      {CONSTANT(win32::kOutputFailedText), readable::kOutputFailed},
      {CONSTANT(win32::kMissingCause), readable::kMissingCause},
      {CONSTANT(win32::kNoAccessCause), readable::kNoAccessCause},
      {CONSTANT(win32::kInUseCause), readable::kInUseCause},
      {CONSTANT(win32::kNoSpaceCause), readable::kNoSpaceCause},
      {CONSTANT(win32::kNotRegularFileCause), readable::kNotRegularFileCause},
      {CONSTANT(win32::kNameTooLongCause), readable::kNameTooLongCause},
      {CONSTANT(win32::kReadOnlyCause), readable::kReadOnlyCause},
      {CONSTANT(kHeaderLabel), readable::kHeaderLabel},
      {CONSTANT(kDaysUnit), readable::kDaysUnit},
      {CONSTANT(kColumnLabels), readable::kColumnLabels},
  };
  for (const TextCase& text : texts) {
    SCOPED_TRACE(text.name);
    EXPECT_EQ(Cp932ToUtf8(text.bytes), text.says);
  }
}

#undef CONSTANT

TEST(Cp932Texts, FiltersEndInADoubleNul) {
  using win32::kOpenFilter;
  using win32::kSaveFilter;
  EXPECT_EQ(std::string(kOpenFilter + sizeof kOpenFilter - 2, 2), std::string("\0\0", 2));
  EXPECT_EQ(std::string(kSaveFilter + sizeof kSaveFilter - 2, 2), std::string("\0\0", 2));
}

bool IsLeadByteOf932(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// Each title: 3 to 10 double-byte characters, then blanks to 20 bytes, then
// the terminating zero; and it reads as the title it stands for.
TEST(StageTitles, ShapeAndText) {
  for (int n = 0; n < kStageCount; ++n) {
    SCOPED_TRACE("stage " + std::to_string(n + 1));
    const char* title = StageTitles[n];
    ASSERT_EQ(title[kStageTitleLength], '\0');
    std::size_t length = 0;
    while (length < kStageTitleLength &&
           IsLeadByteOf932(static_cast<unsigned char>(title[length]))) {
      EXPECT_NE(title[length + 1], '\0');
      length += 2;
    }
    EXPECT_GE(length, 6u);
    for (std::size_t i = length; i < kStageTitleLength; ++i) {
      EXPECT_EQ(title[i], ' ') << "byte " << i;
    }
    EXPECT_EQ(Cp932ToUtf8(std::string(title, length)), readable::kStageTitles[n]);
  }
}

}  // namespace
}  // namespace zorep
