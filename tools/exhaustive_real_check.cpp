// Checks StoredRealToHundredths on every one of the 2^32 possible stored
// reals against a reference worked out here with integers alone.
//
// Inside the range of the game's own conversion (fourth byte 0x3C to 0x45,
// 2^-7 <= value < 8,192) the result must be the value times 100 cut towards
// zero, or one less, and one less only in the three bands of even exponents
// with fourth bytes 0x3C to 0x3E (2^-7..2^-6, 2^-5..2^-4, 2^-3..2^-2); there
// it must be one less exactly when cutting the fraction's share and the
// leading one's share separately loses a whole hundredth.  Everywhere else
// the result must be the value times 100 cut towards zero, capped at
// 2,147,483,647; zeros, negative reals (negative infinity too) and NaNs give
// 0, positive infinity gives the cap.
//
// Prints how many inputs fall in each class of the reference (with no
// mismatch, also how many the function put there) and ends with status 1 on
// any mismatch, 2 when the reference gets its own examples wrong.
//
// Usage: exhaustive_real_check [THREADS]   (2 by default)
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "save/stored_real.h"

namespace {

constexpr std::int64_t kCap = 2147483647;

enum Class : int {
  kGameExact,         // defined range, the value times 100 cut
  kGameOneLessBand0,  // defined range, one less, fourth byte 0x3C
  kGameOneLessBand1,  // ... 0x3D
  kGameOneLessBand2,  // ... 0x3E
  kOutsidePositive,   // outside, positive, cut and not capped, at least 1
  kOutsideTiny,       // outside, positive below one hundredth: 0
  kOutsideCapped,     // outside, finite, at or past the cap
  kPositiveInfinity,  // the cap
  kZero,              // +0 and -0
  kNegative,          // finite negatives, subnormals included
  kNegativeInfinity,  // 0
  kNaN,               // either sign, any payload: 0
  kClassCount
};

const char* const kClassNames[kClassCount] = {
    "defined range, value*100 cut towards zero",
    "defined range, one less: band 2^-7..2^-6 (0x3C, even exponent)",
    "defined range, one less: band 2^-5..2^-4 (0x3D, even exponent)",
    "defined range, one less: band 2^-3..2^-2 (0x3E, even exponent)",
    "outside, positive, value*100 cut towards zero",
    "outside, positive below one hundredth (0)",
    "outside, finite and capped at 2,147,483,647",
    "positive infinity (capped)",
    "zeros, +0 and -0 (0)",
    "negative reals (0)",
    "negative infinity (0)",
    "NaNs, either sign (0)",
};

struct Reference {
  std::int64_t exact;        // value*100 cut towards zero, before the cap
  std::int64_t expected;     // what the rule gives
  bool inGameRange;          // fourth byte 0x3C..0x45
  int band;                  // 0..2 for the three low even-exponent bands, else -1
  bool separateCutsLoseOne;  // only in a band: the game's two cuts lose a hundredth
  Class outsideClass;        // the class when not in the game's range
};

// significand * 100 * 2^shift, cut towards zero; anything at or past the cap
// comes back as kCap + 1, so that it can be told from the cap itself.
std::int64_t Scaled(std::uint64_t significand, int shift) {
  const std::uint64_t hundredfold = significand * 100;  // below 2^31
  if (shift >= 0) {
    if (shift > 32) {
      return hundredfold == 0 ? 0 : kCap + 1;
    }
    const std::uint64_t wide = hundredfold << shift;  // below 2^63
    return wide > static_cast<std::uint64_t>(kCap) ? kCap + 1 : static_cast<std::int64_t>(wide);
  }
  if (-shift >= 63) {
    return 0;
  }
  return static_cast<std::int64_t>(hundredfold >> -shift);
}

Reference Expect(std::uint32_t bits) {
  Reference r{};
  const std::uint32_t b3 = bits >> 24;
  const bool negative = (bits >> 31) != 0;
  const int exponent = static_cast<int>((bits >> 23) & 0xFF);
  const std::uint64_t fraction = bits & 0x7FFFFF;
  r.inGameRange = b3 >= 0x3C && b3 <= 0x45;
  r.band = -1;

  if (exponent == 0xFF) {
    if (fraction != 0) {
      r.outsideClass = kNaN;
      r.expected = 0;
    } else {
      r.outsideClass = negative ? kNegativeInfinity : kPositiveInfinity;
      r.expected = negative ? 0 : kCap;
    }
    r.exact = r.expected;
    return r;
  }
  if (exponent == 0 && fraction == 0) {
    r.outsideClass = kZero;
    return r;
  }
  if (negative) {
    r.outsideClass = kNegative;
    return r;
  }

  // value = significand * 2^(exponent - 150), subnormals with 2^-149.
  const std::uint64_t significand = exponent == 0 ? fraction : fraction | 0x800000;
  const int shift = exponent == 0 ? -149 : exponent - 150;
  r.exact = Scaled(significand, shift);
  r.expected = r.exact > kCap ? kCap : r.exact;
  r.outsideClass =
      r.exact > kCap ? kOutsideCapped : (r.exact == 0 ? kOutsideTiny : kOutsidePositive);

  if (r.inGameRange && exponent % 2 == 0 && b3 <= 0x3E) {
    r.band = static_cast<int>(b3) - 0x3C;
    // value*100 = (fraction*100 + 2^23*100) / D with D = 2^(150 - exponent),
    // the exponent being 2 * b3 here (120, 122 or 124).  Cut separately, the
    // two shares lose one hundredth exactly when their remainders add up to
    // a whole D.
    const int denominatorBits = 150 - 2 * static_cast<int>(b3);  // 30, 28 or 26
    const std::uint64_t denominator = std::uint64_t{1} << denominatorBits;
    const std::uint64_t fractionShare = (fraction * 100) % denominator;
    const std::uint64_t oneShare = (std::uint64_t{0x800000} * 100) % denominator;
    r.separateCutsLoseOne = fractionShare + oneShare >= denominator;
  }
  return r;
}

struct Mismatch {
  std::uint32_t bits;
  std::int64_t got;
  std::int64_t exact;
  std::int64_t expected;
  const char* why;
};

struct Tally {
  std::uint64_t counts[kClassCount] = {};
  std::uint64_t mismatches = 0;
  std::vector<Mismatch> examples;

  void Record(const Mismatch& mismatch) {
    ++mismatches;
    if (examples.size() < 10) {
      examples.push_back(mismatch);
    }
  }
};

// Counts the input in the class the reference gives it, and records a
// mismatch when the result breaks the rule.
void Check(std::uint32_t bits, Tally& tally) {
  const std::int64_t got = zorep::StoredRealToHundredths(
      static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
      static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24));
  const Reference r = Expect(bits);
  if (!r.inGameRange) {
    ++tally.counts[r.outsideClass];
    if (got != r.expected) {
      tally.Record({bits, got, r.exact, r.expected, "outside the defined range"});
    }
    return;
  }
  const bool loseOne = r.band >= 0 && r.separateCutsLoseOne;
  ++tally.counts[loseOne ? kGameOneLessBand0 + r.band : kGameExact];
  const std::int64_t game = r.exact - (loseOne ? 1 : 0);
  if (got != r.exact && !(got == r.exact - 1 && r.band >= 0)) {
    tally.Record({bits, got, r.exact, game,
                  r.band >= 0 ? "neither the cut value nor one less" : "not the cut value"});
  } else if (got != game) {
    tally.Record({bits, got, r.exact, game, "not what the two separate cuts give"});
  }
}

// Chunks of 2^20 inputs, dealt out in turn: the inputs of the defined range
// all lie in the lower half, so halves would not share the work evenly.
constexpr int kChunkShift = 20;
constexpr std::uint32_t kChunkCount = std::uint32_t{1} << (32 - kChunkShift);

void Run(unsigned first, unsigned step, Tally& tally) {
  for (std::uint32_t chunk = first; chunk < kChunkCount; chunk += step) {
    const std::uint32_t begin = chunk << kChunkShift;
    const std::uint32_t end = begin + ((std::uint32_t{1} << kChunkShift) - 1);
    for (std::uint32_t bits = begin;; ++bits) {
      Check(bits, tally);
      if (bits == end) {
        break;
      }
    }
  }
}

// The reference on values whose answers are known, before it judges anything.
bool ReferenceKnowsItsExamples() {
  struct Example {
    std::int64_t exact;
    std::uint32_t bits;
    bool loseOne;
  } const examples[] = {
      {100, 0x3F800000, false},         // 1.0
      {20, 0x3E4CCCCD, true},           // 0.2: 19 in the game
      {30, 0x3E99999A, false},          // 0.3
      {1234, 0x414570A4, false},        // 12.34
      {9998, 0x42C7FAE1, false},        // 99.99 as stored
      {0, 0x3C000000, false},           // 2^-7
      {819199, 0x45FFFFFF, false},      // largest below 8,192
      {819200, 0x46000000, false},      // 8,192
      {1677721600, 0x4B800000, false},  // 2^24
      {0, 0x00000001, false},           // smallest subnormal
  };
  for (const Example& e : examples) {
    const Reference r = Expect(e.bits);
    if (r.exact != e.exact || r.separateCutsLoseOne != e.loseOne) {
      std::fprintf(stderr, "reference is wrong for %08X: %lld\n", e.bits,
                   static_cast<long long>(r.exact));
      return false;
    }
  }
  return Expect(0x4C000000).expected == kCap && Expect(0x7F800000).expected == kCap &&
         Expect(0xFF800000).expected == 0 && Expect(0x7FC00000).expected == 0 &&
         Expect(0x80000000).expected == 0 && Expect(0xBF800000).expected == 0;
}

std::string Grouped(std::uint64_t n) {
  char text[32];
  std::size_t start = sizeof text;
  text[--start] = '\0';
  int digits = 0;
  do {
    if (digits > 0 && digits % 3 == 0) {
      text[--start] = ',';
    }
    text[--start] = static_cast<char>('0' + n % 10);
    n /= 10;
    ++digits;
  } while (n != 0);
  return text + start;
}

}  // namespace

int main(int argc, char** argv) {
  unsigned threads = 2;
  if (argc > 1) {
    threads = static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10));
    if (threads == 0 || threads > 64) {
      std::fprintf(stderr, "usage: %s [THREADS]  (1 to 64, 2 by default)\n", argv[0]);
      return 2;
    }
  }
  if (!ReferenceKnowsItsExamples()) {
    return 2;
  }

  const auto start = std::chrono::steady_clock::now();
  std::vector<Tally> tallies(threads);
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t) {
    workers.emplace_back(Run, t, threads, std::ref(tallies[t]));
  }
  for (std::thread& worker : workers) {
    worker.join();
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  Tally total;
  for (const Tally& tally : tallies) {
    for (int c = 0; c < kClassCount; ++c) {
      total.counts[c] += tally.counts[c];
    }
    total.mismatches += tally.mismatches;
    for (const Mismatch& m : tally.examples) {
      if (total.examples.size() < 10) {
        total.examples.push_back(m);
      }
    }
  }

  std::printf("StoredRealToHundredths on every stored real (%u threads, %.1f s)\n", threads,
              seconds);
  std::uint64_t checked = 0;
  for (int c = 0; c < kClassCount; ++c) {
    std::printf("  %-66s %15s\n", kClassNames[c], Grouped(total.counts[c]).c_str());
    checked += total.counts[c];
  }
  std::printf("  %-66s %15s\n", "inputs", Grouped(checked).c_str());
  for (const Mismatch& m : total.examples) {
    std::printf("MISMATCH %02X %02X %02X %02X: got %lld, value*100 cut %lld, expected %lld (%s)\n",
                m.bits & 0xFF, (m.bits >> 8) & 0xFF, (m.bits >> 16) & 0xFF, m.bits >> 24,
                static_cast<long long>(m.got), static_cast<long long>(m.exact),
                static_cast<long long>(m.expected), m.why);
  }
  std::printf("%s mismatches\n", Grouped(total.mismatches).c_str());
  return total.mismatches == 0 ? 0 : 1;
}
