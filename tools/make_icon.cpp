// Writes zorep's icons, drawn here from a few rectangles: a sheet of paper
// with a folded corner, a red title bar and blue lines of a report.
//
//   make_icon OUTPUT            zorep.exe's icon: the drawing at 16, 32 and
//                               48 pixels, 32-bit colour with alpha, in the
//                               icon file format the resource compiler takes
//   make_icon --png SIZE OUTPUT the drawing at SIZE pixels (a multiple of 16)
//                               as a PNG file, for the Linux desktop
//
// The PNG file is written here, without a library: its image data is a
// zlib stream of stored (uncompressed) deflate blocks, with the CRC-32 of
// each chunk and the Adler-32 of the stream computed below.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
// the drawing is laid out on a grid of 16 by 16 cells.  Its lines are one
// pixel wide up to 63 pixels, and a 32nd of the size from 64 on.
Colour PixelAt(int size, int x, int y) {
  const int cell = size / 16;
  const int stroke = size < 64 ? 1 : size / 32;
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
  if (intoCorner > -stroke || x < left + stroke || y > bottom - stroke ||
      (y < top + stroke && x <= right - fold) || (x > right - stroke && y >= top + fold)) {
    return kBorder;
  }
  if (x > right - fold && y < top + fold &&
      (x < right - fold + 1 + stroke || y > top + fold - 1 - stroke)) {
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
    if (y >= row && y < row + stroke && inner >= 2 * cell && x <= right - 2 * cell) {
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

// ---- PNG ---------------------------------------------------------------------

void PutBig32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    out.push_back(static_cast<std::uint8_t>(value >> shift));
  }
}

// The CRC-32 of PNG (and zlib's crc32): polynomial 0xEDB88320, reflected.
std::uint32_t Crc32(const std::uint8_t* bytes, std::size_t count) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < count; ++i) {
    crc ^= bytes[i];
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
  }
  return crc ^ 0xFFFFFFFFu;
}

std::uint32_t Adler32(const std::vector<std::uint8_t>& bytes) {
  constexpr std::uint32_t kModulus = 65521;
  std::uint32_t a = 1;
  std::uint32_t b = 0;
  for (const std::uint8_t byte : bytes) {
    a = (a + byte) % kModulus;
    b = (b + a) % kModulus;
  }
  return (b << 16) | a;
}

// A chunk: its length, its type and data, and the CRC of those two.
void PutChunk(std::vector<std::uint8_t>& png, const char* type,
              const std::vector<std::uint8_t>& data) {
  PutBig32(png, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  PutBig32(png, Crc32(png.data() + start, png.size() - start));
}

// A zlib stream of `raw` in stored deflate blocks of at most 65,535 bytes.
std::vector<std::uint8_t> StoredZlib(const std::vector<std::uint8_t>& raw) {
  std::vector<std::uint8_t> stream = {0x78, 0x01};  // deflate, 32 KiB window; check bits
  std::size_t done = 0;
  do {
    const std::size_t count = raw.size() - done < 65535 ? raw.size() - done : 65535;
    const bool last = done + count == raw.size();
    stream.push_back(last ? 1 : 0);  // BFINAL, and BTYPE 00: stored
    Put16(stream, static_cast<std::uint32_t>(count));
    Put16(stream, static_cast<std::uint32_t>(~count & 0xFFFF));
    stream.insert(stream.end(), raw.begin() + static_cast<std::ptrdiff_t>(done),
                  raw.begin() + static_cast<std::ptrdiff_t>(done + count));
    done += count;
  } while (done < raw.size());
  PutBig32(stream, Adler32(raw));
  return stream;
}

// The drawing at `size` pixels as a PNG file: 8-bit RGBA, not interlaced,
// each row without a filter.
std::vector<std::uint8_t> Png(int size) {
  std::vector<std::uint8_t> raw;
  for (int y = 0; y < size; ++y) {
    raw.push_back(0);  // filter: none
    for (int x = 0; x < size; ++x) {
      const Colour c = PixelAt(size, x, y);
      raw.insert(raw.end(), {c.red, c.green, c.blue, c.alpha});
    }
  }
  std::vector<std::uint8_t> header;
  PutBig32(header, static_cast<std::uint32_t>(size));  // width
  PutBig32(header, static_cast<std::uint32_t>(size));  // height
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter, no interlace
  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", StoredZlib(raw));
  PutChunk(png, "IEND", {});
  return png;
}

// ---- the icon file -------------------------------------------------------------

std::vector<std::uint8_t> IconFile() {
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
  return file;
}

int Write(const char* path, const std::vector<std::uint8_t>& bytes) {
  std::FILE* out = std::fopen(path, "wb");
  if (out == nullptr) {
    std::perror(path);
    return 1;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  if (std::fclose(out) != 0 || !written) {
    std::perror(path);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2) {
    return Write(argv[1], IconFile());
  }
  if (argc == 4 && std::strcmp(argv[1], "--png") == 0) {
    char* end = nullptr;
    const long size = std::strtol(argv[2], &end, 10);
    if (*end == '\0' && size >= 16 && size <= 1024 && size % 16 == 0) {
      return Write(argv[3], Png(static_cast<int>(size)));
    }
  }
  std::fprintf(stderr, "usage: make_icon OUTPUT | make_icon --png SIZE OUTPUT\n");
  return 2;
}
