/*
 * Builds one line that starts with "zorep: " in the object's own buffer through chained appends,
 * then Show writes it to standard error. If standard error cannot be written, Show falls back to
 * the show callback.
 */
#include "ui/error_line.h"

#include <cstring>

#include "platform/platform.h"
#include "ui/visible_name.h"

namespace zorep::ui {

ErrorLine::ErrorLine(ShowLine showWithoutConsole) : show_(showWithoutConsole) {
  text_.Append("zorep: ");
}

ErrorLine& ErrorLine::Append(const char* text) {
  text_.Append(text);
  return *this;
}

ErrorLine& ErrorLine::Append(const char* text, std::size_t length) {
  text_.Append(text, length);
  return *this;
}

ErrorLine& ErrorLine::Pattern(const char* pattern, const char* name) {
  const char* const mark = std::strstr(pattern, "%s");
  if (mark == nullptr) {
    return Append(pattern);
  }
  // Only the first %s is replaced: the text before it, then the visible name, then the rest after
  // the two marker bytes.
  text_.Append(pattern, static_cast<std::size_t>(mark - pattern));
  AppendVisibleName(text_, name);
  return Append(mark + 2);
}

ErrorLine& ErrorLine::Name(const char* name) {
  AppendVisibleName(text_, name);
  return *this;
}

void ErrorLine::Show() {
  text_.Append("\n");
  // A line that overflowed is replaced whole by a short fixed one, so a cut message is never
  // shown.
  if (!text_.Fits()) {
    CopyText(line_, sizeof line_, "zorep: ?\n");
  }
  platform::File error = platform::OpenStandardStream(platform::StandardStream::kError);
  if (platform::IsOpen(error) && platform::WriteText(error, line_, std::strlen(line_))) {
    return;
  }
  if (show_ != nullptr) {
    // The line always ends with an LF here, from the append above or from the fixed text, so this
    // drops exactly that byte.
    line_[std::strlen(line_) - 1] = '\0';  // a box needs no line end
    show_(line_, true);
  }
}

}  // namespace zorep::ui
