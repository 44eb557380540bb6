/*
 * Checks how a save's summary is read from a 2368-byte image: a 24-byte signature that must match
 * exactly, a 24-bit total at offset 52, timestamp words from offset 104, and 36-byte stage records
 * from offset 136 up to the end of stage 62's record. The fixture writes each image to a temporary
 * file and reads it through an open file, then reads the same bytes from memory. Both reads must
 * agree on the answer and on every byte of the summary. A refused image must leave the summary
 * exactly as it was before the read.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "save/save_summary.h"
#include "support/test_support.h"

namespace zorep {
namespace {

using test::TempFolder;

// Twenty-two characters; SaveImage copies only those, so bytes 22 and 23 of the signature are the
// zeros the image starts with.
constexpr char kSignature[] = "Kz_arc SaveData ver2.4";  // and two zero bytes

// A save image: the signature, then zeros up to the end of the last record.
std::string SaveImage() {
  // 136 + 36 * 62 = 2368, the first byte after stage 62's record; ShortFilesAreNotSaveFiles shows
  // that one byte less is refused.
  std::string image(2368, '\0');
  std::memcpy(image.data(), kSignature, 22);
  return image;
}

// Bytes are given as values 0 to 255; numbers wider than one byte are given low byte first, as the
// reader takes them.
void Put(std::string& image, std::size_t offset, std::initializer_list<int> bytes) {
  for (const int byte : bytes) {
    image[offset++] = static_cast<char>(byte);
  }
}

// Offset of a stage's 36-byte record, with stages counted from 1: stage 1 at 136, stage 5 at 280,
// stage 62 at 2332.
std::size_t Record(int stage) {
  return 136 + 36 * static_cast<std::size_t>(stage - 1);
}

class ReadSaveSummaryTest : public ::testing::Test {
 protected:
  // Reads `image` as a file; the summary starts out filled with 0x5A bytes so
  // that a summary left alone can be told from one that was written.  The
  // same bytes in memory (a save from a pipe) must read exactly alike.
  bool Read(const std::string& image) {
    const std::string path = folder_.Child("game.dat");
    test::WriteBytes(path, image);
    // The 0x5A fill comes before the read, so a refused read that wrote nothing leaves these bytes
    // for SummaryUntouched to find.
    std::memset(&summary_, 0x5A, sizeof summary_);
    const platform::File file = platform::OpenForReading(path.c_str());
    // EXPECT rather than ASSERT, since this helper returns a value; a failed open is reported and
    // the reads still run.
    EXPECT_TRUE(platform::IsOpen(file));
    const bool isSave = ReadSaveSummary(file, summary_);
    platform::CloseFile(file);

    SaveSummary fromMemory;
    std::memset(&fromMemory, 0x5A, sizeof fromMemory);
    // The in-memory read starts from the same fill, so even on a refused image both summaries must
    // stay alike, byte for byte.
    EXPECT_EQ(ReadSaveSummary(reinterpret_cast<const unsigned char*>(image.data()), image.size(),
                              fromMemory),
              isSave);
    EXPECT_EQ(std::memcmp(&fromMemory, &summary_, sizeof fromMemory), 0)
        << "the bytes in memory read otherwise than the file";
    return isSave;
  }

  // True only when no byte of summary_ has changed since Read filled it, so a partial write before
  // a refusal shows up here.
  bool SummaryUntouched() const {
    SaveSummary untouched;
    std::memset(&untouched, 0x5A, sizeof untouched);
    return std::memcmp(&summary_, &untouched, sizeof untouched) == 0;
  }

  TempFolder folder_;
  SaveSummary summary_;
};

// Bytes 22 and 23 must be zero, and each letter must match in its own case. Each case changes one
// byte of a good image. The unchanged image is read last to show that the changed byte alone
// caused each refusal.
TEST_F(ReadSaveSummaryTest, SignatureIsComparedOverAll24Bytes) {
  struct Case {
    const char* what;
    std::size_t offset;
    char byte;
  } const cases[] = {
      {"non-zero byte 22", 22, '\x01'},
      {"non-zero byte 23", 23, ' '},
      {"one letter in another case", 7, 's'},
      {"a digit of the version", 21, '5'},
      {"first byte", 0, 'k'},
  };
  for (const Case& c : cases) {
    std::string image = SaveImage();
    image[c.offset] = c.byte;
    EXPECT_FALSE(Read(image)) << c.what;
    EXPECT_TRUE(SummaryUntouched()) << c.what;
  }
  EXPECT_TRUE(Read(SaveImage()));
}

// Bytes 52 to 54 are read low byte first and byte 55 is left out: 0x10 0x27 0x00 gives 0x002710 =
// 10000 whatever byte follows, and three 0xFF bytes give 2^24 - 1.
TEST_F(ReadSaveSummaryTest, TotalIsThe24BitNumberAtOffset52) {
  std::string image = SaveImage();
  Put(image, 52, {0x10, 0x27, 0x00, 0xFF});
  ASSERT_TRUE(Read(image));
  EXPECT_EQ(summary_.totalCarriedOverDays, 10000);
  Put(image, 52, {0xFF, 0xFF, 0xFF, 0xFF});
  ASSERT_TRUE(Read(image));
  EXPECT_EQ(summary_.totalCarriedOverDays, 16777215);
}

// Seven 16-bit words start at 104: the year is taken whole, and each later word gives only its low
// byte, with the word at 108 skipped. Here 0x07D0 gives 2000, and 0x010C, 0x021F, 0x0317, 0x043B
// and 0x053A give 12, 31, 23, 59 and 58.
TEST_F(ReadSaveSummaryTest, TimestampTakesTheYearWholeAndLowBytesOfTheRest) {
  std::string image = SaveImage();
  Put(image, 104,
      {0xD0, 0x07, 0x0C, 0x01, 0x03, 0x00, 0x1F, 0x02, 0x17, 0x03, 0x3B, 0x04, 0x3A, 0x05});
  ASSERT_TRUE(Read(image));
  EXPECT_EQ(summary_.timestamp.year, 2000);
  EXPECT_EQ(summary_.timestamp.month, 12);
  EXPECT_EQ(summary_.timestamp.day, 31);
  EXPECT_EQ(summary_.timestamp.hour, 23);
  EXPECT_EQ(summary_.timestamp.minute, 59);
  EXPECT_EQ(summary_.timestamp.second, 58);
  // The year 0xFFFF reads as 65535, unsigned; the month keeps only its low byte, 255, with no
  // check of its range.
  Put(image, 104, {0xFF, 0xFF, 0xFF, 0xFF});
  ASSERT_TRUE(Read(image));
  EXPECT_EQ(summary_.timestamp.year, 65535);
  EXPECT_EQ(summary_.timestamp.month, 255);
}

// In stage 5's record at 280, the floats at +4 and +8 become hundredths: 12.34 becomes an
// occupation rate of 1234 and 1000.0 a combat efficiency of 100000. The 16-bit words at +12, +20
// and +32 give the bonus, elapsed days and penalty, and the 32-bit word at +28 gives the
// carried-over days.
TEST_F(ReadSaveSummaryTest, StageRecordFields) {
  std::string image = SaveImage();
  const std::size_t r = Record(5);
  Put(image, r + 4, {0xA4, 0x70, 0x45, 0x41});  // 12.34
  Put(image, r + 8, {0x00, 0x00, 0x7A, 0x44});  // 1,000.0
  Put(image, r + 12, {0x34, 0x12});
  // 0xFFFF reads as 65535, so the elapsed days are unsigned.
  Put(image, r + 20, {0xFF, 0xFF});
  // 0x0001600B = 90123.
  Put(image, r + 28, {0x0B, 0x60, 0x01, 0x00});
  Put(image, r + 32, {0xE1, 0x10});
  ASSERT_TRUE(Read(image));
  // Stage 5 sits at index 4.
  const StageResult& stage = summary_.stages[4];
  EXPECT_EQ(stage.elapsedDays, 65535);
  EXPECT_EQ(stage.occupationRate, 1234);
  EXPECT_EQ(stage.penalty, 0x10E1);
  EXPECT_EQ(stage.combatEfficiency, 100000);
  EXPECT_EQ(stage.bonus, 0x1234);
  EXPECT_EQ(stage.carriedOverDays, 90123);
}

// Unlike the 16-bit fields, the 32-bit carried-over days are two's complement: all ones is -1,
// 0x80000000 the lowest int and 0x7FFFFFFF the highest.
TEST_F(ReadSaveSummaryTest, CarriedOverDaysAreSigned) {
  std::string image = SaveImage();
  Put(image, Record(1) + 28, {0xFF, 0xFF, 0xFF, 0xFF});
  Put(image, Record(2) + 28, {0x00, 0x00, 0x00, 0x80});
  Put(image, Record(3) + 28, {0xFF, 0xFF, 0xFF, 0x7F});
  ASSERT_TRUE(Read(image));
  EXPECT_EQ(summary_.stages[0].carriedOverDays, -1);
  EXPECT_EQ(summary_.stages[1].carriedOverDays, INT_MIN);
  EXPECT_EQ(summary_.stages[2].carriedOverDays, INT_MAX);
}

// 2344 = Record(62) + 12, two bytes before the image ends; setting that byte and then clearing it
// changes stage 62's bonus and nothing else in the summary.
TEST_F(ReadSaveSummaryTest, LastRecordEndsTheFile) {
  std::string image = SaveImage();
  Put(image, 2344, {0x39, 0x05});  // bonus of stage 62
  ASSERT_TRUE(Read(image));
  // Kept before the bytes are cleared, so the second read can be compared with it as a whole.
  SaveSummary expected = summary_;
  EXPECT_EQ(summary_.stages[61].bonus, 1337);
  image[2344] = 0;
  image[2345] = 0;
  ASSERT_TRUE(Read(image));
  expected.stages[61].bonus = 0;
  EXPECT_EQ(std::memcmp(&summary_, &expected, sizeof expected), 0);
}

// Junk in every byte that is not read, in the high bytes of the timestamp
// words, in the day of the week and past the records changes nothing.
TEST_F(ReadSaveSummaryTest, UnreadBytesChangeNothing) {
  // Every field that is read first gets a value of its own, so the clean summary is not all zeros
  // and any misread byte would show.
  std::string image = SaveImage();
  for (int n = 1; n <= kStageCount; ++n) {
    Put(image, Record(n) + 4, {0x00, 0x00, 0xC8, 0x42});
    Put(image, Record(n) + 8, {0xCD, 0xCC, 0x4C, 0x3E});
    Put(image, Record(n) + 12, {n, 1});
    Put(image, Record(n) + 20, {2 * n, 2});
    // The sign bit is set on top of 3n, so each record carries a negative count.
    Put(image, Record(n) + 28, {3 * n, 0, 0, 0x80});
    Put(image, Record(n) + 32, {4 * n, 4});
  }
  Put(image, 52, {7, 0, 1});
  Put(image, 104, {0xD1, 0x07, 11, 0, 0, 0, 28, 0, 23, 0, 59, 0, 58, 0});
  ASSERT_TRUE(Read(image));
  const SaveSummary clean = summary_;

  // Marks each byte the reader is expected to take: the signature, the total's three bytes, the
  // year, the month's low byte, the low bytes at 110 to 116, and in each record +4 to +13, +20 and
  // +21, and +28 to +33.
  bool used[2368] = {};
  auto mark = [&](std::size_t from, std::size_t count) {
    for (std::size_t i = from; i < from + count; ++i)
      used[i] = true;
  };
  mark(0, 24);
  mark(52, 3);
  mark(104, 3);  // year and the month's low byte
  for (const std::size_t low : {110, 112, 114, 116})
    mark(low, 1);
  for (int n = 1; n <= kStageCount; ++n) {
    // Both floats and the bonus word.
    mark(Record(n) + 4, 10);
    mark(Record(n) + 20, 2);
    // The carried-over days and the penalty.
    mark(Record(n) + 28, 6);
  }
  // 500 bytes of 0xA5 past the last record: a longer image must still be read, with its tail
  // ignored.
  std::string junk = image + std::string(500, '\xA5');
  for (std::size_t i = 0; i < 2368; ++i) {
    if (!used[i])
      junk[i] = static_cast<char>(0x80 | (i * 37 % 127));
  }
  ASSERT_TRUE(Read(junk));
  EXPECT_EQ(std::memcmp(&summary_, &clean, sizeof clean), 0);
}

// The cuts end inside each part of the layout, down to 2367, one byte short of stage 62's record.
// A cut image is refused even when the signature and the earlier fields are whole, and the summary
// stays untouched.
TEST_F(ReadSaveSummaryTest, ShortFilesAreNotSaveFiles) {
  for (const std::size_t length : {0, 10, 24, 52, 104, 136, 2367}) {
    EXPECT_FALSE(Read(SaveImage().substr(0, length))) << length << " bytes";
    EXPECT_TRUE(SummaryUntouched()) << length << " bytes";
  }
  EXPECT_TRUE(Read(SaveImage()));
}

// The reader finds its fields by their offsets from the start of the file, not from the current
// position: started deep in the records at 2000, it still reads 0x2A = 42 at offset 52.
TEST_F(ReadSaveSummaryTest, PositionOnEntryDoesNotMatter) {
  std::string image = SaveImage();
  Put(image, 52, {0x2A});
  const std::string path = folder_.Child("game.dat");
  test::WriteBytes(path, image);
  const platform::File file = platform::OpenForReading(path.c_str());
  platform::SeekFromStart(file, 2000);
  ASSERT_TRUE(ReadSaveSummary(file, summary_));
  EXPECT_EQ(summary_.totalCarriedOverDays, 42);
  platform::CloseFile(file);
}

// Reads the bundled save at ZOREP_SAMPLE_SAVE and checks its timestamp and the ranges of its
// stages' values: occupation rates from 25.00 to 100.00, kept as hundredths, and elapsed days
// above zero.
TEST(SampleSave, IsASaveOfTheTwentyEighthOfNovember2001) {
  const platform::File file = platform::OpenForReading(ZOREP_SAMPLE_SAVE);
  ASSERT_TRUE(platform::IsOpen(file));
  SaveSummary summary;
  ASSERT_TRUE(ReadSaveSummary(file, summary));
  platform::CloseFile(file);
  EXPECT_EQ(summary.timestamp.year, 2001);
  EXPECT_EQ(summary.timestamp.month, 11);
  EXPECT_EQ(summary.timestamp.day, 28);
  EXPECT_EQ(summary.timestamp.second, 58);
  for (const StageResult& stage : summary.stages) {
    EXPECT_GE(stage.occupationRate, 2500);
    EXPECT_LE(stage.occupationRate, 10000);
    EXPECT_GT(stage.elapsedDays, 0);
  }
}

}  // namespace
}  // namespace zorep
