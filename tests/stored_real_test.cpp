/*
 * Checks StoredRealToHundredths, which takes a stored real as four bytes, lowest first, and
 * returns its value in hundredths as a 32-bit integer. Two tables pin named values: one inside the
 * range the conversion defines, one at and beyond its edges. A third test sweeps thousands of bit
 * patterns for each fourth byte of the defined range and compares each result with the exact value
 * computed here in integer arithmetic.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "save/stored_real.h"

namespace zorep {
namespace {

// One case: a label printed on failure, the four bytes in the order the function takes them (b3 is
// the most significant, as the sweep's `b3 << 24` shows), and the expected result.
struct RealCase {
  const char* what;
  std::uint8_t b0, b1, b2, b3;
  std::int32_t hundredths;
};

// The game's worked examples, and the edges of the range it defines.
constexpr RealCase kGameCases[] = {
    {"1.0", 0x00, 0x00, 0x80, 0x3F, 100},
    {"0.5", 0x00, 0x00, 0x00, 0x3F, 50},
    {"100.0", 0x00, 0x00, 0xC8, 0x42, 10000},
    {"1,000.0: both quotients", 0x00, 0x00, 0x7A, 0x44, 100000},
    {"2,048.0", 0x00, 0x00, 0x00, 0x45, 204800},
    {"4,096.0", 0x00, 0x00, 0x80, 0x45, 409600},
    {"12.34", 0xA4, 0x70, 0x45, 0x41, 1234},
    {"99.99 (stored as 99.98999...)", 0xE1, 0xFA, 0xC7, 0x42, 9998},
    {"0.2: quotients cut separately", 0xCD, 0xCC, 0x4C, 0x3E, 19},
    {"0.3", 0x9A, 0x99, 0x99, 0x3E, 30},
    {"2^-7, the smallest", 0x00, 0x00, 0x00, 0x3C, 0},
    {"largest below 8,192", 0xFF, 0xFF, 0xFF, 0x45, 819199},
};

// Everything else: the value times 100 cut towards zero, capped, never negative.
constexpr RealCase kOutsideCases[] = {
    {"zero", 0x00, 0x00, 0x00, 0x00, 0},
    {"negative zero", 0x00, 0x00, 0x00, 0x80, 0},
    {"-1.0", 0x00, 0x00, 0x80, 0xBF, 0},
    {"-4,096.0", 0x00, 0x00, 0x80, 0xC5, 0},
    {"smallest subnormal", 0x01, 0x00, 0x00, 0x00, 0},
    {"2^-8, where the game's divisor would be zero", 0x00, 0x00, 0x80, 0x3B, 0},
    {"just below 2^-7", 0xFF, 0xFF, 0xFF, 0x3B, 0},
    {"8,192.0", 0x00, 0x00, 0x00, 0x46, 819200},
    {"16,384.0", 0x00, 0x00, 0x80, 0x46, 1638400},
    {"12,345.5", 0x00, 0xE6, 0x40, 0x46, 1234550},
    {"2^24", 0x00, 0x00, 0x80, 0x4B, 1677721600},
    {"2^25: past the cap", 0x00, 0x00, 0x00, 0x4C, 2147483647},
    {"largest finite", 0xFF, 0xFF, 0x7F, 0x7F, 2147483647},
    {"infinity", 0x00, 0x00, 0x80, 0x7F, 2147483647},
    {"negative infinity", 0x00, 0x00, 0x80, 0xFF, 0},
    {"NaN", 0x00, 0x00, 0xC0, 0x7F, 0},
    {"negative NaN", 0x01, 0x00, 0xC0, 0xFF, 0},
};

// Each failure is tagged with the case's label, so one wrong row names itself and the loop still
// checks the rest.
TEST(StoredRealToHundredths, GameConversionInsideTheDefinedRange) {
  for (const RealCase& c : kGameCases) {
    EXPECT_EQ(StoredRealToHundredths(c.b0, c.b1, c.b2, c.b3), c.hundredths) << c.what;
  }
}

TEST(StoredRealToHundredths, ExactAndCappedOutsideTheDefinedRange) {
  for (const RealCase& c : kOutsideCases) {
    EXPECT_EQ(StoredRealToHundredths(c.b0, c.b1, c.b2, c.b3), c.hundredths) << c.what;
  }
}

// Across the defined range the result is the value times 100 cut towards
// zero, or one less only for even exponents below 0.25 (fourth bytes 0x3C to
// 0x3E with bit 7 of the third byte clear).
TEST(StoredRealToHundredths, MatchesTheExactValueExceptInTheThreeLowBands) {
  // A fixed seed makes the sweep the same on every run.
  std::uint32_t seed = 12345;
  // One pass for each fourth byte from 0x3C to 0x45, the bands the comment above calls the defined
  // range.
  for (std::uint32_t b3 = 0x3C; b3 <= 0x45; ++b3) {
    for (int i = 0; i < 20000; ++i) {
      // A linear congruential step wrapping modulo 2^32; only its top 24 bits are used below, as
      // the low three bytes.
      seed = seed * 1664525u + 1013904223u;
      // The first two patterns of each band are its edges, all low bits clear and all set; the
      // rest are pseudo-random.
      const std::uint32_t low24 = i < 2 ? (i == 0 ? 0x000000u : 0xFFFFFFu) : seed >> 8;
      const std::uint32_t bits = b3 << 24 | low24;
      // The biased exponent sits in bits 23 to 30; its lowest bit is bit 7 of the third byte,
      // which is what makes "even exponent" and "bit 7 clear" the same test.
      const std::uint32_t exponent = bits >> 23 & 0xFF;
      const std::uint64_t significand = (bits & 0x7FFFFF) | 0x800000;
      // The exact value in hundredths: significand times 100, shifted right by 150 minus the
      // exponent. For 1.0 the exponent is 127 and the significand 8388608, so 838860800 >> 23
      // gives 100.
      const std::int64_t exact = static_cast<std::int64_t>((significand * 100) >> (150 - exponent));
      const std::int32_t got = StoredRealToHundredths(
          static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
          static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(b3));
      // Only even exponents in the three lowest bands may come out one short; everywhere else the
      // result must equal the exact value.
      const bool inexactBand = (exponent % 2 == 0) && b3 <= 0x3E;
      if (inexactBand) {
        EXPECT_TRUE(got == exact || got == exact - 1) << std::hex << bits;
      } else {
        EXPECT_EQ(got, exact) << std::hex << bits;
      }
    }
  }
}

}  // namespace
}  // namespace zorep
