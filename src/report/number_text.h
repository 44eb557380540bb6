// The decimal texts of the report's values, which every form of the report
// builds its lines from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zorep {

// A decimal text, composed backwards from its last digit into a buffer that
// holds the longest one: "-2147483648", or "-21474836.48" for hundredths.
struct NumberText {
  char bytes[12];
  std::size_t first;  // the text is bytes[first] to the buffer's end

  [[nodiscard]] constexpr std::string_view View() const {
    return {bytes + first, sizeof bytes - first};
  }
};

namespace number_text {

inline constexpr std::size_t kMaxDigits = 10;  // of 4,294,967,295

constexpr std::uint32_t Magnitude(std::int32_t value) {
  const std::uint32_t bits = static_cast<std::uint32_t>(value);
  return value < 0 ? 0U - bits : bits;
}

// Puts `magnitude` with at least `minDigits` digits, and "-" when
// `negative`, in front of what `text` holds already.
constexpr void PutInFront(NumberText& text, bool negative, std::uint32_t magnitude,
                          std::size_t minDigits) {
  std::size_t digits = 0;
  do {
    text.bytes[--text.first] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
    ++digits;
  } while (magnitude != 0 || (digits < minDigits && digits < kMaxDigits));
  if (negative) {
    text.bytes[--text.first] = '-';
  }
}

}  // namespace number_text

// `value` in decimal with at least `minDigits` digits (at most ten count),
// zeros in front of them where the value has fewer, and "-" before all when
// it is negative: IntegerText(7, 2) is "07", IntegerText(-7, 2) is "-07".
constexpr NumberText IntegerText(std::int32_t value, std::size_t minDigits = 1) {
  NumberText text{{}, sizeof text.bytes};
  number_text::PutInFront(text, value < 0, number_text::Magnitude(value), minDigits);
  return text;
}

// A count of hundredths as a decimal with exactly two places: 8765 is
// "87.65", 5 is "0.05", -123 is "-1.23".
constexpr NumberText HundredthsText(std::int32_t count) {
  const std::uint32_t magnitude = number_text::Magnitude(count);
  NumberText text{{}, sizeof text.bytes};
  number_text::PutInFront(text, false, magnitude % 100, 2);
  text.bytes[--text.first] = '.';
  number_text::PutInFront(text, count < 0, magnitude / 100, 1);
  return text;
}

// The widest texts fit their buffer (a write past it would not compile).
static_assert(IntegerText(INT32_MIN, number_text::kMaxDigits).View() == "-2147483648");
static_assert(HundredthsText(INT32_MIN).View() == "-21474836.48");

}  // namespace zorep
