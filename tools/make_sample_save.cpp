// Writes the bundled sample save: a deterministic save file of the game with
// plausible values for all 62 stages, and non-zero filler in every byte that
// zorep does not read, so the sample also shows that those bytes are ignored.
//
// Usage: make_sample_save OUTPUT
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kStages = 62;
constexpr int kFileLength = 4096;  // a save goes on past the stage records

std::uint32_t state = 20011128;

std::uint32_t Next(std::uint32_t low, std::uint32_t high) {
  state = state * 1103515245u + 12345u;
  return low + (state >> 8) % (high - low + 1);
}

void Put16(unsigned char* at, std::uint32_t value) {
  at[0] = static_cast<unsigned char>(value);
  at[1] = static_cast<unsigned char>(value >> 8);
}

void Put32(unsigned char* at, std::uint32_t value) {
  Put16(at, value);
  Put16(at + 2, value >> 16);
}

// hundredths / 100 as the binary32 real the game would store.
void PutReal(unsigned char* at, std::uint32_t hundredths) {
  const float value = static_cast<float>(hundredths) / 100.0f;
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  Put32(at, bits);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_sample_save OUTPUT\n");
    return 2;
  }
  static unsigned char save[kFileLength];
  for (int i = 0; i < kFileLength; ++i) {
    save[i] = static_cast<unsigned char>(Next(1, 255));
  }
  std::memcpy(save, "Kz_arc SaveData ver2.4\0\0", 24);

  // 28 November 2001 (a Wednesday), 23:59:58; the high bytes of the words
  // after the year are filler too.
  const std::uint32_t timestamp[7] = {2001, 11, 3, 28, 23, 59, 58};
  for (int i = 0; i < 7; ++i) {
    save[104 + 2 * i] = static_cast<unsigned char>(timestamp[i]);
    if (i == 0) {
      save[105] = static_cast<unsigned char>(timestamp[0] >> 8);
    }
  }

  std::uint32_t total = 0;
  for (int n = 0; n < kStages; ++n) {
    unsigned char* record = save + 136 + 36 * n;
    const bool extra = n >= 52;
    PutReal(record + 4, Next(extra ? 2500 : 4000, 10000));   // occupation rate
    PutReal(record + 8, Next(5000, extra ? 99000 : 25000));  // combat efficiency
    Put16(record + 12, Next(0, 5000));                       // bonus
    Put16(record + 20, Next(12, extra ? 900 : 400));         // elapsed days
    const std::int32_t carried = static_cast<std::int32_t>(Next(0, 150)) - 30;
    Put32(record + 28, static_cast<std::uint32_t>(carried));
    Put16(record + 32, Next(0, 2000));  // penalty
    if (carried > 0) {
      total += static_cast<std::uint32_t>(carried);
    }
  }
  save[52] = static_cast<unsigned char>(total);
  save[53] = static_cast<unsigned char>(total >> 8);
  save[54] = static_cast<unsigned char>(total >> 16);

  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr || std::fwrite(save, 1, kFileLength, out) != kFileLength ||
      std::fclose(out) != 0) {
    std::fprintf(stderr, "make_sample_save: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
