/*
 * Turns the text a player typed into an absolute file name, and finds the folder part of a path.
 * ResolveTypedName first tries the text exactly as typed. Only when that names nothing does it
 * strip trailing blanks, outer quotes, a leading ~ and backslash escapes as a shell would.
 * InFolder then places a relative result in the context's folder.
 */
#include "paths/typed_name.h"

#include <cstring>

#include "paths/text.h"
#include "platform/platform.h"

namespace zorep {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// The `length` bytes of `relative` made absolute in `folder`, into
// `absolute` (an absolute name stays as it is).
bool InFolder(const char* folder, const char* relative, std::size_t length, char* absolute,
              std::size_t capacity) {
  std::size_t used = 0;
  absolute[0] = '\0';
  const std::size_t folderLength = std::strlen(folder);
  const bool separated = folderLength > 0 && folder[folderLength - 1] == '/';
  // A name starting with '/' is used as it is; otherwise the folder is joined with one '/', and
  // none is added when the folder already ends in one: "/home/p" and "save.dat" give
  // "/home/p/save.dat".
  const bool fits =
      (relative[0] == '/' || (AppendText(absolute, capacity, used, folder) &&
                              (separated || AppendText(absolute, capacity, used, "/")))) &&
      AppendBytes(absolute, capacity, used, relative, length);
  if (!fits) {
    absolute[0] = '\0';
  }
  return fits;
}

}  // namespace

TypedName ResolveTypedName(const char* typed, const TypedNameContext& context, char* name,
                           std::size_t capacity) {
  if (capacity == 0) {
    return TypedName::kTooLong;
  }
  name[0] = '\0';
  // A name that exists exactly as typed wins, so a file whose name really ends in a blank or a
  // quote is still found.
  std::size_t length = std::strlen(typed);
  if (length > 0 && InFolder(context.folder, typed, length, name, capacity) &&
      context.exists(name)) {
    return TypedName::kName;
  }

  // The end of the name: its last character that is not a blank, or that
  // a backslash escapes.
  std::size_t end = 0;
  for (std::size_t i = 0; i < length; ++i) {
    if (typed[i] == '\\' && i + 1 < length) {
      ++i;
      end = i + 1;
    } else if (!IsBlank(typed[i])) {
      end = i + 1;
    }
  }
  length = end;
  if (length == 0) {
    return TypedName::kEmpty;
  }

  char cleaned[kPathCapacity];
  std::size_t used = 0;
  cleaned[0] = '\0';
  bool fits = true;
  const char first = typed[0];
  // Text between matching quotes is taken literally: no escape or ~ is undone, and "''" leaves
  // nothing, giving kEmpty.
  if (length >= 2 && (first == '\'' || first == '"') && typed[length - 1] == first) {
    fits = AppendBytes(cleaned, sizeof cleaned, used, typed + 1, length - 2);
  } else {
    std::size_t start = 0;
    const char* home = context.home;
    if (typed[0] == '~' && (length == 1 || typed[1] == '/') && home != nullptr && home[0] != '\0') {
      fits = AppendText(cleaned, sizeof cleaned, used, home);
      start = 1;
    }
    for (std::size_t i = start; fits && i < length; ++i) {
      // A trailing lone backslash escapes nothing and is kept as a character.
      if (typed[i] == '\\' && i + 1 < length) {
        ++i;
      }
      fits = AppendBytes(cleaned, sizeof cleaned, used, typed + i, 1);
    }
  }
  if (!fits) {
    return TypedName::kTooLong;
  }
  if (used == 0) {
    return TypedName::kEmpty;
  }
  return InFolder(context.folder, cleaned, used, name, capacity) ? TypedName::kName
                                                                 : TypedName::kTooLong;
}

bool FolderOf(const char* path, char* folder, std::size_t capacity) {
  const char* last = std::strrchr(path, '/');
  if (last == nullptr || capacity == 0) {
    return false;
  }
  // A name directly under the root keeps "/" as its folder; a path with no '/' has no folder at
  // all.
  const std::size_t length = last == path ? 1 : static_cast<std::size_t>(last - path);
  std::size_t used = 0;
  folder[0] = '\0';
  return AppendBytes(folder, capacity, used, path, length);
}

}  // namespace zorep
