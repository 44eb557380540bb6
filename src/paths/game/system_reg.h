// HKEY_LOCAL_MACHINE as a Wine prefix keeps it: the text file system.reg.
//
// A game installed under Wine records its folder there, as a Windows path.
// The lookup below finds the key (the 32-bit view first, where a 32-bit
// installer writes on a 64-bit prefix) and decodes Wine's escapes in the
// string value (UTF-16 code units, delivered as UTF-8).  Everything here
// works on bytes handed in.
#pragma once

#include <cstddef>

#include "base/line_reader.h"

namespace zorep {

// A system.reg is read no further than this, and the search passes over
// one that is larger: a fresh prefix's is under 2 MB (1.7 MB for Wine 8),
// and one in which years of programs have been installed some megabytes
// more, so 32 MiB is several times any real one.  A file without end (a
// device behind a link) stops here.
inline constexpr std::size_t kMostRegistryBytes = std::size_t{32} * 1024 * 1024;

enum class RegistryAnswer {
  kNoKey,    // neither view of the key is in the file
  kNoValue,  // the key is there, but not the value as a string
  kString,   // the value's text is in the buffer
};

// Looks for the key `subkey` of HKEY_LOCAL_MACHINE (as "Software\Maker\X",
// its 32-bit view first) and in it the string value `name` (REG_SZ or
// REG_EXPAND_SZ), in any case of ASCII letters.  With `name` null, only
// whether the key exists (kNoKey or kNoValue).  The value is delivered as UTF-8, terminated, in
// `value` of `capacity` bytes; one that does not fit is kNoValue, with the
// buffer empty.
RegistryAnswer FindRegistryString(ByteSource source, const char* subkey, const char* name,
                                  char* value, std::size_t capacity);

// A quick look, for searching many files: whether a line of the file starts
// with the section header "[Software\\Maker\\X]" of the key `subkey` (either
// view, backslashes doubled as system.reg writes them, in any case of ASCII
// letters).  The bytes are read into `chunk` (of `capacity` bytes: the more,
// the fewer reads) and only searched for "[", never split into lines; no more
// than kMostRegistryBytes are read.  False means FindRegistryString finds no
// key either.  True (also for a chunk too small to look with) means it is
// worth asking it, from the byte `start` on: no header of the key starts
// before it.
bool MayHoldRegistryKey(ByteSource source, const char* subkey, char* chunk, std::size_t capacity,
                        std::size_t& start);

}  // namespace zorep
