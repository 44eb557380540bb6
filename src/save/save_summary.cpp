#include "save/save_summary.h"

#include "save/stored_real.h"

namespace zorep {
namespace {

std::int32_t Unsigned16(const unsigned char* bytes) {
  return bytes[0] + 256 * bytes[1];
}

std::int32_t Unsigned24(const unsigned char* bytes) {
  return bytes[0] + 256 * bytes[1] + 65536 * bytes[2];
}

std::int32_t Signed32(const unsigned char* bytes) {
  const std::uint32_t bits =
      static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
      static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
  return static_cast<std::int32_t>(bits);  // two's complement
}

std::int32_t StoredReal(const unsigned char* bytes) {
  return StoredRealToHundredths(bytes[0], bytes[1], bytes[2], bytes[3]);
}

bool ReadAt(platform::File file, std::uint32_t offset, unsigned char* buffer, std::uint32_t count) {
  platform::SeekFromStart(file, offset);
  return platform::ReadBytes(file, buffer, count) == count;
}

bool IsSignature(const unsigned char* bytes) {
  for (std::size_t i = 0; i < kSaveSignatureLength; ++i) {
    if (bytes[i] != kSaveSignature[i]) {
      return false;
    }
  }
  return true;
}

// Where the save's pieces are: the total's four bytes, the timestamp block
// and the 62 records, one after the other.
struct SavePieces {
  const unsigned char* total;
  const unsigned char* timestamp;
  const unsigned char* records;
};

// Fills `summary` from the save's pieces.
void Decode(const SavePieces& pieces, SaveSummary& summary) {
  const unsigned char* const timestamp = pieces.timestamp;
  const unsigned char* const total = pieces.total;
  const unsigned char* const records = pieces.records;
  // The year is a whole word; of the other words only the low byte counts.
  summary.timestamp = {Unsigned16(timestamp + kYearInTimestamp),
                       timestamp[kMonthInTimestamp],
                       timestamp[kDayInTimestamp],
                       timestamp[kHourInTimestamp],
                       timestamp[kMinuteInTimestamp],
                       timestamp[kSecondInTimestamp]};
  summary.totalCarriedOverDays = Unsigned24(total);  // the fourth byte is not used
  for (int n = 0; n < kStageCount; ++n) {
    const unsigned char* record = records + static_cast<std::size_t>(n) * kStageRecordLength;
    StageResult& stage = summary.stages[n];
    stage.elapsedDays = Unsigned16(record + kElapsedDaysInRecord);
    stage.occupationRate = StoredReal(record + kOccupationRateInRecord);
    stage.penalty = Unsigned16(record + kPenaltyInRecord);
    stage.combatEfficiency = StoredReal(record + kCombatEfficiencyInRecord);
    stage.bonus = Unsigned16(record + kBonusInRecord);
    stage.carriedOverDays = Signed32(record + kCarriedOverDaysInRecord);
  }
}

}  // namespace

bool HoldsSaveSignature(platform::File file) {
  unsigned char signature[kSaveSignatureLength];
  return ReadAt(file, 0, signature, kSaveSignatureLength) && IsSignature(signature);
}

bool IsSaveFile(const char* path) {
  const platform::File file = platform::OpenSharedForReading(path);
  if (!platform::IsOpen(file)) {
    return false;
  }
  const bool isSave = HoldsSaveSignature(file);
  platform::CloseFile(file);
  return isSave;
}

bool ReadSaveSummary(platform::File file, SaveSummary& summary) {
  // What the report needs of a save, in one read.  Everything is read
  // before anything is stored, so that a file which ends early leaves the
  // caller's summary as it was.
  unsigned char save[kSaveLength];
  return ReadAt(file, 0, save, sizeof save) && ReadSaveSummary(save, sizeof save, summary);
}

bool ReadSaveSummary(const unsigned char* bytes, std::size_t length, SaveSummary& summary) {
  if (length < kSaveLength || !IsSignature(bytes)) {
    return false;
  }
  Decode({bytes + kTotalCarriedOverOffset, bytes + kTimestampOffset, bytes + kStageRecordsOffset},
         summary);
  return true;
}

}  // namespace zorep
