// Writes zorep's icons, drawn here from a few rectangles: a sheet of paper
// with a folded corner, a red title bar and blue lines of a report.
//
//   make_icon OUTPUT            zorep.exe's icon: the drawing at 16, 24, 32
//                               and 48 pixels as 32-bit bitmaps with alpha,
//                               and at 256 pixels as a PNG image, in the icon
//                               file format the resource compiler takes
//   make_icon --png SIZE OUTPUT the drawing at SIZE pixels as a PNG file, for
//                               the Linux desktop
//
// The PNG files are written here, without a library: each row gets the
// filter that leaves the smallest bytes, and the rows are deflated with the
// fixed Huffman codes and a plain LZ77 search, enough for a drawing of flat
// colours (the 256-pixel image, 256 KiB raw, takes a few KiB; stored as it
// is it would more than double zorep.exe).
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

// The icon's images; the largest is stored as a PNG image, as Windows takes
// it from Vista on.
constexpr int kSizes[] = {16, 24, 32, 48, 256};
constexpr int kFirstPngSize = 256;

// The colour at column x, row y (from the top) of an icon of `size` pixels.
// The drawing is laid out on a grid of 16 by 16 cells, each line of the grid
// at the nearest pixel (so 24 pixels draw as well as the multiples of 16).
// Its lines are one pixel wide up to 63 pixels, and a 32nd of the size from
// 64 on.
Colour PixelAt(int size, int x, int y) {
  const auto grid = [size](int line) { return (line * size + 8) / 16; };
  const int stroke = size < 64 ? 1 : size / 32;
  const int left = grid(3);
  const int right = grid(13) - 1;
  const int top = grid(1);
  const int bottom = grid(15) - 1;
  const int fold = grid(13) - grid(9);  // the folded corner's side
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
  if (y >= grid(4) && y < grid(5) && x >= grid(5) && x <= right - fold) {
    return kTitle;
  }
  for (int line = 0; line < 4; ++line) {
    const int row = grid(7 + 2 * line);
    if (y >= row && y < row + stroke && x >= grid(5) && x < grid(11)) {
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

// ---- checksums and chunks --------------------------------------------------------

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

// ---- deflate -------------------------------------------------------------------

// Bits go out from the lowest of each byte; Huffman codes from their highest
// bit, other numbers from their lowest.
class BitWriter {
 public:
  explicit BitWriter(std::vector<std::uint8_t>& out) : out_(out) {}
  void Bits(std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
      Bit((value >> i) & 1u);
    }
  }
  void Code(std::uint32_t code, int length) {
    for (int i = length - 1; i >= 0; --i) {
      Bit((code >> i) & 1u);
    }
  }
  void Flush() {
    if (used_ > 0) {
      out_.push_back(pending_);
      pending_ = 0;
      used_ = 0;
    }
  }

 private:
  void Bit(std::uint32_t bit) {
    pending_ = static_cast<std::uint8_t>(pending_ | (bit << used_));
    if (++used_ == 8) {
      Flush();
    }
  }
  std::vector<std::uint8_t>& out_;
  std::uint8_t pending_ = 0;
  int used_ = 0;
};

// A literal byte, a match length's code or the block's end, in the fixed
// Huffman code.
void PutSymbol(BitWriter& bits, int symbol) {
  if (symbol < 144) {
    bits.Code(static_cast<std::uint32_t>(0x30 + symbol), 8);
  } else if (symbol < 256) {
    bits.Code(static_cast<std::uint32_t>(0x190 + symbol - 144), 9);
  } else if (symbol < 280) {
    bits.Code(static_cast<std::uint32_t>(symbol - 256), 7);
  } else {
    bits.Code(static_cast<std::uint32_t>(0xC0 + symbol - 280), 8);
  }
}

// A match's length or distance: the code of the range it falls in (`bases`
// holds each range's first value), then its offset in the range in that
// range's extra bits.  Lengths take the literal/length codes from 257 on;
// distances the fixed five-bit distance codes.
template <std::size_t N>
void PutRanged(BitWriter& bits, int value, const int (&bases)[N], const int (&extra)[N],
               bool distance) {
  std::size_t index = N - 1;
  while (bases[index] > value) {
    --index;
  }
  if (distance) {
    bits.Code(static_cast<std::uint32_t>(index), 5);
  } else {
    PutSymbol(bits, 257 + static_cast<int>(index));
  }
  bits.Bits(static_cast<std::uint32_t>(value - bases[index]), extra[index]);
}

constexpr int kLengthBases[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr int kLengthExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr int kDistanceBases[] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                  33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                  1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr int kDistanceExtra[] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                  6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// `raw` as a zlib stream of one deflate block in the fixed Huffman code:
// at each byte the longest match among the last few that began with the same
// three bytes within 32 KiB, else the byte itself.
std::vector<std::uint8_t> Zlib(const std::vector<std::uint8_t>& raw) {
  constexpr int kWindow = 32768;
  constexpr int kMaxMatch = 258;
  constexpr int kTries = 64;
  std::vector<std::uint8_t> stream = {0x78, 0x01};  // deflate, 32 KiB window; check bits
  BitWriter bits(stream);
  bits.Bits(1, 1);  // BFINAL
  bits.Bits(1, 2);  // BTYPE 01: fixed Huffman codes
  const int count = static_cast<int>(raw.size());
  std::vector<int> head(1 << 16, -1);
  std::vector<int> previous(raw.size(), -1);
  const auto hash = [&raw](int at) {
    return ((raw[at] << 8) ^ (raw[at + 1] << 4) ^ raw[at + 2]) & 0xFFFF;
  };
  const auto remember = [&](int at) {
    if (at + 2 < count) {
      previous[at] = head[hash(at)];
      head[hash(at)] = at;
    }
  };
  int at = 0;
  while (at < count) {
    int bestLength = 0;
    int bestDistance = 0;
    if (at + 2 < count) {
      int candidate = head[hash(at)];
      for (int tries = 0; candidate >= 0 && at - candidate <= kWindow && tries < kTries;
           ++tries, candidate = previous[candidate]) {
        int length = 0;
        while (length < kMaxMatch && at + length < count &&
               raw[candidate + length] == raw[at + length]) {
          ++length;
        }
        if (length > bestLength) {
          bestLength = length;
          bestDistance = at - candidate;
        }
      }
    }
    if (bestLength >= 3) {
      PutRanged(bits, bestLength, kLengthBases, kLengthExtra, false);
      PutRanged(bits, bestDistance, kDistanceBases, kDistanceExtra, true);
      for (int i = 0; i < bestLength; ++i) {
        remember(at + i);
      }
      at += bestLength;
    } else {
      PutSymbol(bits, raw[at]);
      remember(at);
      ++at;
    }
  }
  PutSymbol(bits, 256);  // the block's end
  bits.Flush();
  PutBig32(stream, Adler32(raw));
  return stream;
}

// ---- PNG -----------------------------------------------------------------------

// The five row filters of PNG, of the byte `value` with `left`, `up` and
// `upLeft` its neighbours (a pixel of four bytes away).
std::uint8_t Filtered(int filter, int value, int left, int up, int upLeft) {
  int predicted = 0;
  switch (filter) {
    case 1:
      predicted = left;
      break;
    case 2:
      predicted = up;
      break;
    case 3:
      predicted = (left + up) / 2;
      break;
    case 4: {
      const int estimate = left + up - upLeft;
      const int toLeft = std::abs(estimate - left);
      const int toUp = std::abs(estimate - up);
      const int toUpLeft = std::abs(estimate - upLeft);
      predicted = toLeft <= toUp && toLeft <= toUpLeft ? left : toUp <= toUpLeft ? up : upLeft;
      break;
    }
    default:
      break;
  }
  return static_cast<std::uint8_t>(value - predicted);
}

// The drawing at `size` pixels as a PNG file: 8-bit RGBA, not interlaced,
// each row with the filter whose bytes, read as signed, sum smallest.
std::vector<std::uint8_t> Png(int size) {
  const std::size_t width = 4 * static_cast<std::size_t>(size);
  std::vector<std::uint8_t> pixels;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const Colour c = PixelAt(size, x, y);
      pixels.insert(pixels.end(), {c.red, c.green, c.blue, c.alpha});
    }
  }
  std::vector<std::uint8_t> raw;
  std::vector<std::uint8_t> row(width);
  std::vector<std::uint8_t> best(width);
  for (std::size_t y = 0; y < static_cast<std::size_t>(size); ++y) {
    const std::uint8_t* line = pixels.data() + y * width;
    const std::uint8_t* above = y > 0 ? line - width : nullptr;
    long bestCost = -1;
    int bestFilter = 0;
    for (int filter = 0; filter < 5; ++filter) {
      long cost = 0;
      for (std::size_t i = 0; i < width; ++i) {
        const int left = i >= 4 ? line[i - 4] : 0;
        const int up = above != nullptr ? above[i] : 0;
        const int upLeft = above != nullptr && i >= 4 ? above[i - 4] : 0;
        row[i] = Filtered(filter, line[i], left, up, upLeft);
        cost += row[i] < 128 ? row[i] : 256 - row[i];
      }
      if (bestCost < 0 || cost < bestCost) {
        bestCost = cost;
        bestFilter = filter;
        best = row;
      }
    }
    raw.push_back(static_cast<std::uint8_t>(bestFilter));
    raw.insert(raw.end(), best.begin(), best.end());
  }
  std::vector<std::uint8_t> header;
  PutBig32(header, static_cast<std::uint32_t>(size));  // width
  PutBig32(header, static_cast<std::uint32_t>(size));  // height
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, filters, no interlace
  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", Zlib(raw));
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
    const std::vector<std::uint8_t> image = size >= kFirstPngSize ? Png(size) : Image(size);
    file.push_back(static_cast<std::uint8_t>(size));  // 256 is written as 0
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
    if (*end == '\0' && size >= 16 && size <= 1024) {
      return Write(argv[3], Png(static_cast<int>(size)));
    }
  }
  std::fprintf(stderr, "usage: make_icon OUTPUT | make_icon --png SIZE OUTPUT\n");
  return 2;
}
