#include "save/save_summary.h"

#include "save/stored_real.h"

namespace zorep {
namespace {

std::int32_t Unsigned16(const unsigned char* bytes) {
  return bytes[0] + 256 * bytes[1];
}

std::int32_t Signed32(const unsigned char* bytes) {
  const std::uint32_t bits =
      static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
      static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
  return static_cast<std::int32_t>(bits);  // two's complement
}

bool ReadAt(platform::File file, std::uint32_t offset, unsigned char* buffer, std::uint32_t count) {
  platform::SeekFromStart(file, offset);
  return platform::ReadBytes(file, buffer, count) == count;
}

}  // namespace

bool ReadSaveSummary(platform::File file, SaveSummary& summary) {
  unsigned char signature[kSaveSignatureLength];
  if (!ReadAt(file, 0, signature, kSaveSignatureLength)) {
    return false;
  }
  for (std::size_t i = 0; i < kSaveSignatureLength; ++i) {
    if (signature[i] != kSaveSignature[i]) {
      return false;
    }
  }

  // Everything is read before anything is stored, so that a file which ends
  // early leaves the caller's summary as it was.
  unsigned char total[4];
  unsigned char timestamp[kTimestampLength];
  unsigned char records[kStageCount][kStageRecordLength];
  if (!ReadAt(file, kTotalCarriedOverOffset, total, sizeof total) ||
      !ReadAt(file, kTimestampOffset, timestamp, sizeof timestamp)) {
    return false;
  }
  platform::SeekFromStart(file, kStageRecordsOffset);  // then record after record
  for (auto& record : records) {
    // cppcheck-suppress useStlAlgorithm ; a read per record, in order, stopping at a short one
    if (platform::ReadBytes(file, record, kStageRecordLength) != kStageRecordLength) {
      return false;
    }
  }

  // Of the timestamp words only the year is taken whole; the other words
  // give their low byte, and the day of the week (bytes 4 and 5) is unused.
  summary.timestamp = {Unsigned16(timestamp), timestamp[2],  timestamp[6],
                       timestamp[8],          timestamp[10], timestamp[12]};
  summary.totalCarriedOverDays = total[0] + 256 * total[1] + 65536 * total[2];
  for (int n = 0; n < kStageCount; ++n) {
    const unsigned char* r = records[n];
    StageResult& stage = summary.stages[n];
    stage.elapsedDays = Unsigned16(r + 20);
    stage.occupationRate = StoredRealToHundredths(r[4], r[5], r[6], r[7]);
    stage.penalty = Unsigned16(r + 32);
    stage.combatEfficiency = StoredRealToHundredths(r[8], r[9], r[10], r[11]);
    stage.bonus = Unsigned16(r + 12);
    stage.carriedOverDays = Signed32(r + 28);
  }
  return true;
}

}  // namespace zorep
