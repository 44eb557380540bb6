/*
 * Turns a line typed at a prompt into an absolute file name. The line exactly as typed is tried
 * first against context.exists; only when nothing of that name exists is it cleaned (trailing
 * blanks trimmed, then quotes removed or escapes and a leading tilde expanded) in a local buffer,
 * and the result made absolute in context.folder.
 */
#include "ui/terminal/typed_name.h"

#include <cstring>

#include "base/path.h"
#include "base/text.h"

namespace zorep::terminal {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// The `length` bytes of `relative` made absolute in `folder`, into
// `absolute` (an absolute name stays as it is).
bool InFolder(const char* folder, const char* relative, std::size_t length, char* absolute,
              std::size_t capacity) {
  TextBuilder name(absolute, capacity);
  // A name starting with '/' is copied as it is, `length` bytes of it.
  if (relative[0] == '/') {
    return name.Append(relative, length).Fits();
  }
  return AppendPathName(name.Append(folder), {relative, length}, '/').Fits();
}

}  // namespace

TypedName ResolveTypedName(const char* typed, const TypedNameContext& context, char* name,
                           std::size_t capacity) {
  // Not even the terminator fits, so `name` is left unwritten.
  if (capacity == 0) {
    return TypedName::kTooLong;
  }
  name[0] = '\0';
  std::size_t length = std::strlen(typed);
  // A name whose exact form does not fit falls through to the cleaning below instead of failing
  // here.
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
  TextBuilder text(cleaned, sizeof cleaned);
  const char* quoted = typed;
  std::size_t quotedLength = length;
  // The quoted case is told apart by `quoted` no longer pointing at `typed`.
  Unquote(quoted, quotedLength);
  if (quoted != typed) {
    text.Append(quoted, quotedLength);
  } else {
    std::size_t start = 0;
    const char* home = context.home;
    // Only "~" alone or "~/..." is expanded; with no home known, the tilde stays as typed.
    if (typed[0] == '~' && (length == 1 || typed[1] == '/') && HasText(home)) {
      text.Append(home);
      start = 1;
    }
    for (std::size_t i = start; text.Fits() && i < length; ++i) {
      if (typed[i] == '\\' && i + 1 < length) {
        ++i;
      }
      text.Append(typed + i, 1);
    }
  }
  if (!text.Fits()) {
    return TypedName::kTooLong;
  }
  // A pair of quotes with nothing inside leaves nothing to name.
  if (text.Length() == 0) {
    return TypedName::kEmpty;
  }
  return InFolder(context.folder, cleaned, text.Length(), name, capacity) ? TypedName::kName
                                                                          : TypedName::kTooLong;
}

}  // namespace zorep::terminal
