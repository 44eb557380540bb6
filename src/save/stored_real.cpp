#include "save/stored_real.h"

namespace zorep {
namespace {

constexpr std::int32_t kLargestCount = 2147483647;

// The stored reals of the game's conversion, 2^-7 up to 8,192, are those
// whose fourth byte (the sign and the upper seven exponent bits) is one of
// 0x3C to 0x45.
constexpr std::uint8_t kLowestGameFourthByte = 0x3C;
constexpr std::uint8_t kHighestGameFourthByte = 0x45;

// The game's conversion, which measures the value from 2,048.0.  That real
// is stored as 00 00 00 45: its fourth byte is 69, its exponent 11, even, and
// so the exponent's lowest bit, bit 7 of the third byte, is clear.  Each step
// of the fourth byte below 69 takes the exponent two steps lower.
std::int32_t GameConversion(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3) {
  constexpr std::int32_t kFourthByteOf2048 = 69;
  constexpr std::int32_t kExponentOf2048 = 11;
  // 100 × 2,048: the leading one's hundredths at exponent 11.
  constexpr std::int32_t kLeadingOneHundredthsAt2048 = 204800;
  constexpr std::uint8_t kLowestExponentBit = 0x80;  // in the third byte

  // 1 for an even exponent, whose leading one the stored bits leave out.
  const std::int32_t impliedOne = (b2 & kLowestExponentBit) == 0 ? 1 : 0;
  const std::int32_t stepsBelow2048 = kFourthByteOf2048 - b3;
  // The fraction's 23 bits and, above them, the exponent's lowest bit.
  const std::int32_t storedBits = b0 + 256 * b1 + 65536 * b2;
  // One unit of the stored bits is worth 1 / bitsDivisor; the leading one
  // of an even exponent is worth 1 / leadingOneDivisor of its worth at 2,048.
  const std::int32_t bitsDivisor = std::int32_t{1}
                                   << (impliedOne + 2 * stepsBelow2048 + kExponentOf2048);
  const std::int32_t leadingOneDivisor = std::int32_t{1} << (2 * stepsBelow2048);
  // With an odd exponent the stored bits are the whole significand, leading
  // one included, and the second quotient is 0.  With an even exponent the
  // bit where the leading one would stand is the clear exponent bit: the
  // stored bits hold the fraction alone, so the leading one is added as a
  // quotient of its own, cut towards zero by itself.  Below 0.25 that
  // quotient has a fraction, and the two cuts can lose a hundredth between
  // them: the stored 0.2 gives 19.
  return (storedBits * 100) / bitsDivisor +
         (impliedOne * kLeadingOneHundredthsAt2048) / leadingOneDivisor;
}

// The value times 100 cut towards zero, for every other stored real.
std::int32_t ExactConversion(std::uint32_t bits) {
  constexpr std::uint32_t kFractionMask = 0x7FFFFF;
  constexpr std::uint32_t kLeadingOne = 0x800000;  // left out of the stored bits
  constexpr std::uint32_t kInfinityOrNaNExponent = 0xFF;
  // 127 + 23: the exponent at which the significand counts whole units.
  constexpr std::int32_t kWholeUnitsExponent = 150;

  const std::uint32_t exponent = (bits >> 23) & 0xFF;
  const std::uint32_t fraction = bits & kFractionMask;
  const bool negative = (bits >> 31) != 0;
  if (exponent == kInfinityOrNaNExponent) {
    return (fraction == 0 && !negative) ? kLargestCount : 0;
  }
  if (negative || exponent == 0) {  // negatives, zeros, and values below 2^-126
    return 0;
  }
  const std::uint64_t scaled = static_cast<std::uint64_t>(fraction | kLeadingOne) * 100;
  const std::int32_t shift = static_cast<std::int32_t>(exponent) - kWholeUnitsExponent;
  if (shift >= 0) {
    if (shift >= 32 || (scaled << shift) > static_cast<std::uint64_t>(kLargestCount)) {
      return kLargestCount;
    }
    return static_cast<std::int32_t>(scaled << shift);
  }
  if (-shift >= 64) {
    return 0;
  }
  return static_cast<std::int32_t>(scaled >> -shift);
}

}  // namespace

std::int32_t StoredRealToHundredths(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2,
                                    std::uint8_t b3) {
  if (b3 >= kLowestGameFourthByte && b3 <= kHighestGameFourthByte) {
    return GameConversion(b0, b1, b2, b3);
  }
  return ExactConversion(static_cast<std::uint32_t>(b0) | static_cast<std::uint32_t>(b1) << 8 |
                         static_cast<std::uint32_t>(b2) << 16 |
                         static_cast<std::uint32_t>(b3) << 24);
}

}  // namespace zorep
