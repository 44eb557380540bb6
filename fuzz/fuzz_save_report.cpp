// Any bytes as the content of a save file.  ReadSaveSummary must take
// exactly the files that start with the signature and hold all 62 stage
// records, leave the summary alone for every other file, and fill it with
// the values at their offsets; every summary it gives must make a report of
// the fixed layout.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz_support.h"
#include "platform/platform.h"
#include "report_checks.h"
#include "save/save_summary.h"

namespace {

using zorep::fuzz::TempFolder;

constexpr std::size_t kSaveLength = 136 + 62 * 36;         // the last stage record ends here
constexpr char kSignature[24] = "Kz_arc SaveData ver2.4";  // and two zero bytes

std::int32_t U16(const std::uint8_t* bytes) {
  return bytes[0] | bytes[1] << 8;
}

// The fields that do not go through the decoding of reals, read here on
// their own from the file's bytes.
void CheckFields(const std::uint8_t* data, const zorep::SaveSummary& summary) {
  const zorep::SaveTimestamp& t = summary.timestamp;
  ZOREP_FUZZ_CHECK(t.year == U16(data + 104));
  ZOREP_FUZZ_CHECK(t.month == data[106]);
  ZOREP_FUZZ_CHECK(t.day == data[110]);
  ZOREP_FUZZ_CHECK(t.hour == data[112]);
  ZOREP_FUZZ_CHECK(t.minute == data[114]);
  ZOREP_FUZZ_CHECK(t.second == data[116]);
  ZOREP_FUZZ_CHECK(summary.totalCarriedOverDays == (data[52] | data[53] << 8 | data[54] << 16));
  for (int n = 0; n < zorep::kStageCount; ++n) {
    const std::uint8_t* r = data + 136 + 36 * n;
    const zorep::StageResult& s = summary.stages[n];
    ZOREP_FUZZ_CHECK(s.elapsedDays == U16(r + 20));
    ZOREP_FUZZ_CHECK(s.penalty == U16(r + 32));
    ZOREP_FUZZ_CHECK(s.bonus == U16(r + 12));
    std::uint32_t carried = 0;
    for (int i = 3; i >= 0; --i) {
      carried = carried << 8 | r[28 + i];
    }
    ZOREP_FUZZ_CHECK(s.carriedOverDays == static_cast<std::int32_t>(carried));
    // The two rates are checked over every input by tools/exhaustive_real_check;
    // here only that they are never negative.
    ZOREP_FUZZ_CHECK(s.occupationRate >= 0);
    ZOREP_FUZZ_CHECK(s.combatEfficiency >= 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static zorep::fuzz::DescriptorWatch watch;
  static const std::string savePath = TempFolder::Get().Child("save.dat");
  static const std::string reportPath = TempFolder::Get().Child("report.txt");

  zorep::fuzz::WriteWholeFile(savePath, data, size);
  // A summary filled with a pattern, so that one left alone can be told.
  zorep::SaveSummary summary;
  std::memset(&summary, 0x5A, sizeof summary);
  const zorep::platform::File file = zorep::platform::OpenForReading(savePath.c_str());
  ZOREP_FUZZ_CHECK(zorep::platform::IsOpen(file));
  const bool isSave = zorep::ReadSaveSummary(file, summary);
  zorep::platform::CloseFile(file);

  const bool shouldBe = size >= kSaveLength && std::memcmp(data, kSignature, 24) == 0;
  ZOREP_FUZZ_CHECK(isSave == shouldBe);
  if (!isSave) {
    zorep::SaveSummary untouched;
    std::memset(&untouched, 0x5A, sizeof untouched);
    ZOREP_FUZZ_CHECK(std::memcmp(&summary, &untouched, sizeof summary) == 0);
  } else {
    CheckFields(data, summary);
    zorep::fuzz::WriteAndCheckReport(reportPath, summary);
  }
  watch.Check();
  return 0;
}
