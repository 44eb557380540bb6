// The save file of the game and what zorep takes from it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

namespace zorep {

inline constexpr int kStageCount = 62;

// "Kz_arc SaveData ver2.4" followed by two zero bytes.
inline constexpr std::size_t kSaveSignatureLength = 24;
inline constexpr unsigned char kSaveSignature[kSaveSignatureLength] = {
    'K', 'z', '_', 'a', 'r', 'c', ' ', 'S', 'a', 'v', 'e', 'D',
    'a', 't', 'a', ' ', 'v', 'e', 'r', '2', '.', '4', 0,   0};

// Where the parts of a save file lie; numbers are least significant byte first.
inline constexpr std::uint32_t kTotalCarriedOverOffset = 52;  // 24-bit, then a byte ignored
inline constexpr std::uint32_t kTimestampOffset = 104;        // seven 16-bit words
inline constexpr std::uint32_t kTimestampLength = 14;
inline constexpr std::uint32_t kStageRecordsOffset = 136;  // stage 1 first
inline constexpr std::uint32_t kStageRecordLength = 36;

// Where the 16-bit words of the timestamp block lie within it, in the order
// of a SYSTEMTIME record; the day of the week (offset 4) is not used.
inline constexpr std::uint32_t kYearInTimestamp = 0;
inline constexpr std::uint32_t kMonthInTimestamp = 2;
inline constexpr std::uint32_t kDayInTimestamp = 6;
inline constexpr std::uint32_t kHourInTimestamp = 8;
inline constexpr std::uint32_t kMinuteInTimestamp = 10;
inline constexpr std::uint32_t kSecondInTimestamp = 12;

// Where the values lie within a stage record; the bytes between them are
// not used.
inline constexpr std::uint32_t kOccupationRateInRecord = 4;    // stored real, 4 bytes
inline constexpr std::uint32_t kCombatEfficiencyInRecord = 8;  // stored real, 4 bytes
inline constexpr std::uint32_t kBonusInRecord = 12;            // unsigned 16-bit
inline constexpr std::uint32_t kElapsedDaysInRecord = 20;      // unsigned 16-bit
inline constexpr std::uint32_t kCarriedOverDaysInRecord = 28;  // signed 32-bit
inline constexpr std::uint32_t kPenaltyInRecord = 32;          // unsigned 16-bit
static_assert(kPenaltyInRecord + 2 <= kStageRecordLength);

// The bytes that a save file holds at least: the last stage record ends here.
inline constexpr std::uint32_t kSaveLength = kStageRecordsOffset + kStageCount * kStageRecordLength;

struct SaveTimestamp {
  std::int32_t year;
  std::int32_t month;
  std::int32_t day;
  std::int32_t hour;
  std::int32_t minute;
  std::int32_t second;
};

// One stage's values, in the order of the report's columns.  The two rates
// are counts of hundredths.
struct StageResult {
  std::int32_t elapsedDays;
  std::int32_t occupationRate;
  std::int32_t penalty;
  std::int32_t combatEfficiency;
  std::int32_t bonus;
  std::int32_t carriedOverDays;
};

struct SaveSummary {
  SaveTimestamp timestamp;
  std::int32_t totalCarriedOverDays;
  StageResult stages[kStageCount];
};

// True when the open file's first 24 bytes are kSaveSignature.  The file is
// positioned here.
bool HoldsSaveSignature(platform::File file);
// True when the file `path` can be read and starts with kSaveSignature: a
// save file of the game, which zorep never writes over.
bool IsSaveFile(const char* path);

// Reads an open save file.  True when the file is a save file: its first 24
// bytes are kSaveSignature and it holds at least kSaveLength bytes (all 62
// stage records), read in one go; then `summary` is filled whole.
// Otherwise `summary` is left as it was.  The file is positioned here; it is
// neither opened nor closed.
bool ReadSaveSummary(platform::File file, SaveSummary& summary);

// The same for a save's bytes in memory, `length` of them from its start
// (a save that came through a pipe): a save when they start with
// kSaveSignature and are at least kSaveLength.
bool ReadSaveSummary(const unsigned char* bytes, std::size_t length, SaveSummary& summary);

}  // namespace zorep
