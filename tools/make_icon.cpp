// Writes zorep.exe's icon, drawn here from a few rectangles: a sheet of
// paper with a folded corner, a red title bar and blue lines of a report.
// The same drawing at 16, 32 and 48 pixels, 32-bit colour with alpha, in the
// icon file format that the resource compiler takes.
//
// Usage: make_icon OUTPUT
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

struct Colour {
  std::uint8_t blue, green, red, alpha;
};

constexpr Colour kClear = {0, 0, 0, 0};
constexpr Colour kBorder = {0x40, 0x40, 0x40, 0xFF};
constexpr Colour kPaper = {0xFF, 0xFF, 0xFF, 0xFF};
constexpr Colour kFold = {0xC8, 0xC8, 0xC8, 0xFF};
constexpr Colour kTitle = {0x30, 0x30, 0xC0, 0xFF};
constexpr Colour kLine = {0xC0, 0x60, 0x20, 0xFF};

constexpr int kSizes[] = {16, 32, 48};

// The colour at column x, row y (from the top) of an icon of `size` pixels;
// the drawing is laid out on a grid of 16 by 16 cells.
Colour PixelAt(int size, int x, int y) {
  const int cell = size / 16;
  const int left = 3 * cell;
  const int right = 13 * cell - 1;
  const int top = cell;
  const int bottom = 15 * cell - 1;
  const int fold = 4 * cell;  // the folded corner's side
  if (x < left || x > right || y < top || y > bottom) {
    return kClear;
  }
  // Beyond the fold's diagonal, the corner is gone.
  const int intoCorner = (x - (right - fold)) - (y - top);
  if (intoCorner > 0) {
    return kClear;
  }
  if (intoCorner == 0 || x == left || y == bottom || (y == top && x <= right - fold) ||
      (x == right && y >= top + fold)) {
    return kBorder;
  }
  if (x > right - fold && y < top + fold && (x == right - fold + 1 || y == top + fold - 1)) {
    return kBorder;  // the fold's inner edges
  }
  if (x > right - fold && y < top + fold) {
    return kFold;
  }
  const int inner = x - left;
  if (y >= 4 * cell && y < 5 * cell && inner >= 2 * cell && x <= right - fold) {
    return kTitle;
  }
  for (int line = 0; line < 4; ++line) {
    const int row = (7 + 2 * line) * cell;
    if (y == row && inner >= 2 * cell && x <= right - 2 * cell) {
      return kLine;
    }
  }
  return kPaper;
}

void Put16(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  Put16(out, value);
  Put16(out, value >> 16);
}

// One image: its header, its pixels from the bottom row up, and an all-clear
// mask of one bit a pixel, each row padded to four bytes.
std::vector<std::uint8_t> Image(int size) {
  const std::uint32_t maskRow = static_cast<std::uint32_t>((size + 31) / 32 * 4);
  std::vector<std::uint8_t> image;
  Put32(image, 40);                                    // header size
  Put32(image, static_cast<std::uint32_t>(size));      // width
  Put32(image, static_cast<std::uint32_t>(2 * size));  // height of pixels and mask
  Put16(image, 1);                                     // planes
  Put16(image, 32);                                    // bits a pixel
  Put32(image, 0);                                     // no compression
  Put32(image, static_cast<std::uint32_t>(size * size * 4) + maskRow * size);
  for (int i = 0; i < 4; ++i) {
    Put32(image, 0);  // resolution and palette: none
  }
  for (int y = size - 1; y >= 0; --y) {
    for (int x = 0; x < size; ++x) {
      const Colour c = PixelAt(size, x, y);
      image.insert(image.end(), {c.blue, c.green, c.red, c.alpha});
    }
  }
  image.insert(image.end(), maskRow * static_cast<std::uint32_t>(size), 0);
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_icon OUTPUT\n");
    return 2;
  }
  constexpr std::uint32_t kCount = sizeof kSizes / sizeof kSizes[0];
  std::vector<std::uint8_t> file;
  Put16(file, 0);  // reserved
  Put16(file, 1);  // an icon
  Put16(file, kCount);
  std::vector<std::uint8_t> images;
  std::uint32_t offset = 6 + 16 * kCount;
  for (const int size : kSizes) {
    const std::vector<std::uint8_t> image = Image(size);
    file.push_back(static_cast<std::uint8_t>(size));
    file.push_back(static_cast<std::uint8_t>(size));
    file.push_back(0);  // no palette
    file.push_back(0);
    Put16(file, 1);
    Put16(file, 32);
    Put32(file, static_cast<std::uint32_t>(image.size()));
    Put32(file, offset);
    offset += static_cast<std::uint32_t>(image.size());
    images.insert(images.end(), image.begin(), image.end());
  }
  file.insert(file.end(), images.begin(), images.end());

  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
  if (std::fclose(out) != 0 || !written) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
