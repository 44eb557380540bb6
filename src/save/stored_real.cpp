#include "save/stored_real.h"

namespace zorep {
namespace {

constexpr std::int32_t kLargestCount = 2147483647;

// The game's conversion, for fourth bytes 0x3C to 0x45 (2^-7 <= value < 8,192).
std::int32_t GameConversion(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3) {
  // For an even exponent the 24-bit number below is the fraction alone and the
  // leading one is added back as a second, separately cut quotient.
  const std::int32_t s = (b2 & 0x80) == 0 ? 1 : 0;
  const std::int32_t x = 69 - b3;
  const std::int32_t m = b0 + 256 * b1 + 65536 * b2;
  std::int32_t p = 1;
  for (std::int32_t i = 0; i < s + 2 * x + 11; ++i) {
    p *= 2;
  }
  std::int32_t q = 1;
  for (std::int32_t i = 0; i < x; ++i) {
    q *= 4;
  }
  return (m * 100) / p + (s * 204800) / q;
}

// The value times 100 cut towards zero, for every other stored real.
std::int32_t ExactConversion(std::uint32_t bits) {
  const std::uint32_t exponent = (bits >> 23) & 0xFF;
  const std::uint32_t fraction = bits & 0x7FFFFF;
  const bool negative = (bits >> 31) != 0;
  if (exponent == 0xFF) {  // infinity or NaN
    return (fraction == 0 && !negative) ? kLargestCount : 0;
  }
  if (negative || exponent == 0) {  // negatives, zeros, and values below 2^-126
    return 0;
  }
  const std::uint64_t scaled = static_cast<std::uint64_t>(fraction | 0x800000) * 100;
  const std::int32_t shift = static_cast<std::int32_t>(exponent) - 150;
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
  if (b3 >= 0x3C && b3 <= 0x45) {
    return GameConversion(b0, b1, b2, b3);
  }
  return ExactConversion(static_cast<std::uint32_t>(b0) | static_cast<std::uint32_t>(b1) << 8 |
                         static_cast<std::uint32_t>(b2) << 16 |
                         static_cast<std::uint32_t>(b3) << 24);
}

}  // namespace zorep
