// Any summary at all: every field of SaveSummary any int32, not only the
// values a save file can give.  The report must keep its fixed layout and
// show each value as the rule for values wider than their fields says; its
// UTF-8 text, CSV and JSON forms must hold the same values, the CSV as a
// table of 63 records of ten fields, the JSON well-formed.
//
// The input's bytes fill the summary's fields in order, four bytes to a
// field, least significant first, repeated from the start when the input is
// shorter than the summary; an empty input gives zeros everywhere.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "format_checks.h"
#include "fuzz_support.h"
#include "report_checks.h"
#include "save/save_summary.h"

namespace {

constexpr std::size_t kFieldCount = 6 + 1 + 6 * zorep::kStageCount;
static_assert(sizeof(zorep::SaveSummary) == kFieldCount * sizeof(std::int32_t));

zorep::SaveSummary SummaryOf(const std::uint8_t* data, std::size_t size) {
  std::int32_t fields[kFieldCount] = {};
  if (size > 0) {
    for (std::size_t f = 0; f < kFieldCount; ++f) {
      std::uint32_t bits = 0;
      for (std::size_t b = 0; b < 4; ++b) {
        bits |= static_cast<std::uint32_t>(data[(4 * f + b) % size]) << (8 * b);
      }
      fields[f] = static_cast<std::int32_t>(bits);
    }
  }
  zorep::SaveSummary summary;
  std::memcpy(&summary, fields, sizeof summary);
  return summary;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static zorep::fuzz::DescriptorWatch watch;
  static const std::string reportPath = zorep::fuzz::TempFolder::Get().Child("report.txt");
  const zorep::SaveSummary summary = SummaryOf(data, size);
  zorep::fuzz::WriteAndCheckReport(reportPath, summary);
  zorep::fuzz::WriteAndCheckFormats(summary);
  watch.Check();
  return 0;
}
