#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "report/stage_report.h"
#include "report/stage_titles.h"
#include "support/test_support.h"

namespace zorep {
namespace {

// The header's label without the blanks that the total stands over, "日",
// and the column-label line: the report's own texts, which texts_test reads.
const std::string kLabelBytes(kHeaderLabel, 17);
const std::string kDayBytes(kDaysUnit, sizeof kDaysUnit - 1);
const std::string kColumnLabelLine = std::string(kColumnLabels) + "\r\n";

SaveSummary ZeroSummary() {
  SaveSummary summary;
  std::memset(&summary, 0, sizeof summary);
  return summary;
}

class StageReportTest : public ::testing::Test {
 protected:
  std::string Write(const SaveSummary& summary) {
    const std::string path = folder_.Child("report.txt");
    platform::File file = platform::CreateForWriting(path.c_str());
    EXPECT_TRUE(platform::IsOpen(file));
    EXPECT_TRUE(WriteStageReport(file, summary));
    platform::CloseFile(file);
    return test::ReadBytes(path);
  }

  std::string Header(const SaveSummary& summary) { return Write(summary).substr(0, 49); }

  std::string StageLine(const SaveSummary& summary, int stage) {
    return Write(summary).substr(49 + 83 * static_cast<std::size_t>(stage), 83);
  }

  test::TempFolder folder_;
};

// Values the header has no room for show their last characters; the line
// keeps its length and every fixed byte.
TEST_F(StageReportTest, HeaderColumns) {
  const struct {
    const char* what;
    SaveTimestamp time;
    std::int32_t total;
    std::string shown;  // up to the total, which "日" and two line ends follow
  } cases[] = {
      {"28 November 2001, 23:59:58, 1,234 days",
       {2001, 11, 28, 23, 59, 58},
       1234,
       "2001/11/28 23:59:58" + kLabelBytes + "   1234"},
      {"one-digit parts and a total of 0",
       {2000, 1, 2, 3, 4, 5},
       0,
       "2000/ 1/ 2  3: 4: 5" + kLabelBytes + "      0"},
      {"the widest total",
       {2000, 1, 2, 3, 4, 5},
       9999999,
       "2000/ 1/ 2  3: 4: 5" + kLabelBytes + "9999999"},
      {"values wider than their fields",
       {12345, 123, 255, 100, 200, -7},
       16777215,
       "2345/23/55 00:00:-7" + kLabelBytes + "6777215"},
      {"the extreme 32-bit values",
       {-5, INT_MIN, INT_MAX, -1, 0, 0},
       INT_MIN,
       "  -5/48/47 -1: 0: 0" + kLabelBytes + "7483648"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SaveSummary summary = ZeroSummary();
    summary.timestamp = c.time;
    summary.totalCarriedOverDays = c.total;
    EXPECT_EQ(Header(summary), c.shown + kDayBytes + "\r\n\r\n");
  }
}

TEST_F(StageReportTest, ColumnLabelLine) {
  EXPECT_EQ(Write(ZeroSummary()).substr(49, 83), kColumnLabelLine);
}

std::string Title(int stage) {
  return std::string(StageTitles[stage - 1], 20);
}

TEST_F(StageReportTest, StageLineColumns) {
  SaveSummary summary = ZeroSummary();
  summary.stages[0] = {123, 8765, 4321, 12345, 678, 90123};
  EXPECT_EQ(
      StageLine(summary, 1),
      " 1 " + Title(1) + "      123  87.65       4321   123.45      678" + "        90123\r\n");
  EXPECT_EQ(
      StageLine(summary, 10),
      "10 " + Title(10) + "        0   0.00          0     0.00        0" + "            0\r\n");
  EXPECT_EQ(StageLine(summary, 62).substr(0, 3), "62 ");
}

struct ValueCase {
  const char* what;
  StageResult stage;
  std::size_t column;
  const char* shown;
};

const ValueCase kValueCases[] = {
    {"5 hundredths", {0, 5, 0, 0, 0, 0}, 33, "  0.05"},
    {"100 hundredths", {0, 100, 0, 0, 0, 0}, 33, "  1.00"},
    {"widest combat efficiency", {0, 0, 0, 9999999, 0, 0}, 51, "99999.99"},
    {"carried-over days -1", {0, 0, 0, 0, 0, -1}, 69, "          -1"},
    {"carried-over days lowest", {0, 0, 0, 0, 0, INT_MIN}, 69, " -2147483648"},
    {"carried-over days highest", {0, 0, 0, 0, 0, INT_MAX}, 69, "  2147483647"},
    {"widest 16-bit values",
     {65535, 0, 65535, 0, 65535, 0},
     24,
     "   65535   0.00      65535     0.00    65535"},
    {"occupation rate of 1,000.00 or more", {77, 123456, 0, 0, 0, 0}, 24, "      77 234.56"},
    {"occupation rate far too wide", {77, INT_MAX, 0, 0, 0, 0}, 24, "      77 836.47"},
    {"combat efficiency far too wide", {0, 0, 1, INT_MAX, 0, 0}, 40, "         1 74836.47"},
    {"negative rates", {0, -5, 0, -123456, 0, 0}, 33, " -0.05          0 -1234.56"},
    {"lowest rate", {0, INT_MIN, 0, 0, 0, 0}, 33, "836.48"},
    {"negative elapsed days and bonus", {-1, 0, 0, 0, INT_MIN, 0}, 24, "      -1"},
    {"lowest bonus", {0, 0, 0, 0, INT_MIN, 0}, 60, "47483648"},
    {"lowest penalty", {0, 0, INT_MIN, 0, 0, 0}, 40, "2147483648"},
};

TEST_F(StageReportTest, ValuesAndTheirPresentation) {
  for (const ValueCase& c : kValueCases) {
    SaveSummary summary = ZeroSummary();
    summary.stages[3] = c.stage;
    const std::string line = StageLine(summary, 4);
    EXPECT_EQ(line.substr(c.column, std::strlen(c.shown)), c.shown) << c.what;
  }
}

// Whatever the values, every report is 5,278 bytes and every fixed byte of
// every line stands in its column.
TEST_F(StageReportTest, LayoutHoldsForAnyValues) {
  for (const std::int32_t value : {0, 1, -1, 99, 100000, INT_MAX, INT_MIN}) {
    SaveSummary summary;
    std::int32_t* fields = reinterpret_cast<std::int32_t*>(&summary);
    for (std::size_t i = 0; i < sizeof summary / sizeof value; ++i) {
      fields[i] = value;
    }
    const std::string report = Write(summary);
    ASSERT_EQ(report.size(), 5278u) << value;
    const std::string header = report.substr(0, 49);
    EXPECT_EQ(header[4], '/');
    EXPECT_EQ(header[7], '/');
    EXPECT_EQ(header[10], ' ');
    EXPECT_EQ(header[13], ':');
    EXPECT_EQ(header[16], ':');
    EXPECT_EQ(header.substr(19, 17), kLabelBytes);
    EXPECT_EQ(header.substr(43), kDayBytes + "\r\n\r\n");
    EXPECT_EQ(report.substr(49, 83), kColumnLabelLine);
    for (int n = 1; n <= kStageCount; ++n) {
      const std::string line = report.substr(49 + 83 * static_cast<std::size_t>(n), 83);
      EXPECT_EQ(line.substr(2, 22), " " + Title(n) + " ") << value << " stage " << n;
      for (const std::size_t blank : {32, 39, 50, 59, 68}) {
        EXPECT_EQ(line[blank], ' ') << value << " column " << blank;
      }
      EXPECT_EQ(line[36], '.');
      EXPECT_EQ(line[56], '.');
      EXPECT_EQ(line.substr(81), "\r\n");
    }
  }
}

// The report of the bundled sample: outside the titles, every byte is a
// fixed byte of the layout or a digit, blank or sign in a number's field.
TEST_F(StageReportTest, TheSampleSavesReportFollowsTheLayout) {
  const platform::File save = platform::OpenForReading(ZOREP_SAMPLE_SAVE);
  SaveSummary summary;
  ASSERT_TRUE(ReadSaveSummary(save, summary));
  platform::CloseFile(save);
  const std::string report = Write(summary);
  ASSERT_EQ(report.size(), 5278u);
  EXPECT_EQ(report.substr(0, 19), "2001/11/28 23:59:58");
  EXPECT_EQ(report.substr(19, 17), kLabelBytes);
  EXPECT_EQ(report.substr(43, 6), kDayBytes + "\r\n\r\n");
  EXPECT_EQ(report.substr(49, 83), kColumnLabelLine);
  // The stage line's template: N a number's column, T the title, . and
  // blanks fixed.
  const std::string layout =
      "NN TTTTTTTTTTTTTTTTTTTT NNNNNNNN NNN.NN NNNNNNNNNN NNNNN.NN NNNNNNNN NNNNNNNNNNNN";
  for (int n = 1; n <= kStageCount; ++n) {
    const std::string line = report.substr(49 + 83 * static_cast<std::size_t>(n), 83);
    EXPECT_EQ(line.substr(81), "\r\n");
    EXPECT_EQ(line.substr(3, 20), Title(n));
    for (std::size_t column = 0; column < layout.size(); ++column) {
      const char byte = line[column];
      if (layout[column] == 'N') {
        EXPECT_TRUE((byte >= '0' && byte <= '9') || byte == ' ' || byte == '-')
            << "stage " << n << " column " << column;
      } else if (layout[column] != 'T') {
        EXPECT_EQ(byte, layout[column]) << "stage " << n << " column " << column;
      }
    }
  }
}

TEST_F(StageReportTest, FailedWritesAreReported) {
  const std::string path = folder_.Child("report.txt");
  test::WriteBytes(path, "");
  // A file open only for reading refuses every write.
  platform::File file = platform::OpenForReading(path.c_str());
  ASSERT_TRUE(platform::IsOpen(file));
  EXPECT_FALSE(WriteStageReport(file, ZeroSummary()));
  // The file says why, for the message that names the cause.
  EXPECT_NE(file.error, platform::FileError::kNone);
  platform::CloseFile(file);
}

#if !defined(_WIN32)
// Each line reaches the file whole, in a write of its own: 49 bytes for the
// header, then 83 for each of the other 63 lines.  A packet socket keeps
// the writes apart, one packet each.
TEST_F(StageReportTest, EachLineIsOneWrite) {
  int ends[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends), 0);
  platform::File file{ends[0], platform::FileError::kNone};
  EXPECT_TRUE(WriteStageReport(file, ZeroSummary()));
  close(ends[0]);
  std::vector<std::size_t> writes;
  char packet[kReportLength];
  for (ssize_t got; (got = read(ends[1], packet, sizeof packet)) > 0;) {
    writes.push_back(static_cast<std::size_t>(got));
  }
  close(ends[1]);
  std::vector<std::size_t> expected(kReportLineCount, kReportLineLength);
  expected[0] = kHeaderLineLength;
  EXPECT_EQ(writes, expected);
}
#endif

}  // namespace
}  // namespace zorep
