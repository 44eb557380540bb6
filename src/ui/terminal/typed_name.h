// How a file name typed at a terminal prompt is understood: as the dialog it
// stands in for would take it, and as a terminal's drag and drop pastes it.
//
// - An existing file or folder of the name exactly as typed always wins.
// - Otherwise blanks at the end are dropped, unless escaped; then one pair
//   of quotes ('...' or "...") around the whole name is removed and what is
//   inside taken as it is; without quotes, a backslash takes the next
//   character as it is ("My\ Games" is "My Games"), and "~" or "~/..." at
//   the start is the home folder.
// - A relative name is taken in `folder`, the folder the dialog would show.
#pragma once

#include <cstddef>

namespace zorep::terminal {

struct TypedNameContext {
  const char* folder;  // where relative names are taken; absolute
  const char* home;    // $HOME; null or empty when unknown
  bool (*exists)(const char* path);
};

enum class TypedName {
  kName,     // `name` holds the absolute name
  kEmpty,    // nothing but blanks was typed
  kTooLong,  // the name does not fit in `capacity` bytes with its terminator
};

TypedName ResolveTypedName(const char* typed, const TypedNameContext& context, char* name,
                           std::size_t capacity);

}  // namespace zorep::terminal
