// The save stores two of each stage's values as IEEE 754 binary32 reals;
// zorep only ever handles them as whole counts of hundredths.
#pragma once

#include <cstdint>

namespace zorep {

// Turns the four stored bytes (file order, least significant first) into a
// count of hundredths with integer arithmetic alone.
//
// For reals from 2^-7 up to, not including, 8,192 (fourth byte 0x3C to 0x45)
// this is the game's own conversion, which cuts the fraction's share and the
// leading one's share towards zero separately: the result is the value times
// 100 cut towards zero, or one less for some even-exponent values below 0.25
// (the stored 0.2 gives 19).  Every other real gets the value times 100 cut
// towards zero, capped at 2,147,483,647; zero, negative reals and NaNs give 0.
std::int32_t StoredRealToHundredths(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2,
                                    std::uint8_t b3);

}  // namespace zorep
