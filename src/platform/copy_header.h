// The header of a copy of a file written in place (see Replacement in
// platform.h), the same on every system.  It binds the copy to its file:
// the file's volume or device, its inode or file ID, what tells that
// number's generations apart (its birth or creation time, and on Linux the
// file system's generation number where it keeps one), the length of the
// old bytes and their checksum.  The header is written last, once the bytes
// after it are on the disk, so that a copy cut short never carries a whole
// one.  Only a copy whose header, length and checksum hold, of the very
// file it names, is ever written back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/temporary_name.h"

namespace zorep::platform {

struct CopyHeader {
  char mark[16];
  std::uint64_t device;      // POSIX: st_dev; Windows: the volume's serial number
  std::uint64_t inode;       // POSIX: st_ino; Windows: the file index
  std::uint64_t birth;       // the birth or creation time; 0 where the system keeps none
  std::uint64_t generation;  // 0 where the file system keeps none
  std::uint64_t length;      // of the old bytes, which follow the header
  std::uint64_t checksum;    // of the old bytes: FNV-1a, 64 bits
};
static_assert(sizeof(CopyHeader) == 64, "a header of one size on every build");

inline constexpr char kCopyMark[16] = {'z', 'o', 'r', 'e', 'p',  ' ',  'c',  'o',
                                       'p', 'y', ' ', '1', '\n', '\n', '\n', '\n'};
inline constexpr std::uint32_t kCopyStart = sizeof(CopyHeader);

// The checksum of the old bytes, fed part by part from kIdentityStart.
inline std::uint64_t AddToChecksum(std::uint64_t checksum, const void* bytes, std::size_t count) {
  return AddToIdentity(checksum, bytes, count);
}

// True when `header` is a copy's and names the file whose identity, now,
// is `now` (its mark set, its length and checksum not looked at).
inline bool NamesSameFile(const CopyHeader& header, const CopyHeader& now) {
  return std::memcmp(header.mark, kCopyMark, sizeof header.mark) == 0 &&
         header.device == now.device && header.inode == now.inode && header.birth == now.birth &&
         header.generation == now.generation;
}

// True when the first bytes of a file, `start` of them, are a copy's mark.
inline bool StartsAsCopy(const char* start, std::size_t count) {
  return count >= sizeof kCopyMark && std::memcmp(start, kCopyMark, sizeof kCopyMark) == 0;
}

}  // namespace zorep::platform
