// The names of the files that a replacement makes beside its destination
// (see Replacement in platform.h), the same on every system: ".zorep-", 16
// hexadecimal digits that identify the destination, 8 random ones, and
// ".tmp" for a new file or ".bak" for the copy of an old file written in
// place.  The name is short and of one length whatever the destination's,
// so it fits wherever the destination's name fits; the digits tell which
// destination a file left by a killed run belongs to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/text.h"

namespace zorep::platform {

enum class TemporaryKind { kNewFile, kCopy };

inline constexpr char kTemporaryStart[] = ".zorep-";
inline constexpr std::size_t kTemporaryStartLength = sizeof kTemporaryStart - 1;
inline constexpr std::size_t kTemporaryNameLength = kTemporaryStartLength + 16 + 8 + 4;

// A destination's identity: FNV-1a (64 bits) over the bytes that name it,
// started from kIdentityStart and fed part by part.
inline constexpr std::uint64_t kIdentityStart = 0xCBF29CE484222325ULL;

inline std::uint64_t AddToIdentity(std::uint64_t identity, const void* bytes, std::size_t count) {
  const auto* byte = static_cast<const unsigned char*>(bytes);
  for (std::size_t i = 0; i < count; ++i) {
    identity = (identity ^ byte[i]) * 0x100000001B3ULL;
  }
  return identity;
}

namespace temporary_name {

inline const char* EndOf(TemporaryKind kind) {
  return kind == TemporaryKind::kNewFile ? ".tmp" : ".bak";
}

inline bool IsHex(const char* digits, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const char c = digits[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
      return false;
    }
  }
  return true;
}

}  // namespace temporary_name

// The name of `kind` for the destination `identity`, with `random` as its
// random part, terminated, into `name` (kTemporaryNameLength + 1 bytes).
inline void FormatTemporaryName(char* name, std::uint64_t identity, std::uint32_t random,
                                TemporaryKind kind) {
  std::memcpy(name, kTemporaryStart, kTemporaryStartLength);
  PutHexDigits(name + kTemporaryStartLength, identity, 16);
  PutHexDigits(name + kTemporaryStartLength + 16, random, 8);
  std::memcpy(name + kTemporaryStartLength + 24, temporary_name::EndOf(kind), 5);
}

// True when `name` is exactly a name of `kind` for `identity`, whatever its
// random part.
inline bool IsTemporaryNameOf(const char* name, std::uint64_t identity, TemporaryKind kind) {
  char expected[kTemporaryNameLength + 1];
  FormatTemporaryName(expected, identity, 0, kind);
  constexpr std::size_t kRandomAt = kTemporaryStartLength + 16;
  return std::strlen(name) == kTemporaryNameLength && std::memcmp(name, expected, kRandomAt) == 0 &&
         temporary_name::IsHex(name + kRandomAt, 8) &&
         std::strcmp(name + kRandomAt + 8, expected + kRandomAt + 8) == 0;
}

}  // namespace zorep::platform
