// One line on standard error, "zorep: " and what follows: how every front
// end says what went wrong where the user may not be looking at a window.
#pragma once

#include <cstddef>

#include "base/text.h"

namespace zorep::ui {

// Shows a text where the process has no standard output or error (a Windows
// program started without a console): an error, or what was asked for;
// null where there always are both.
using ShowLine = void (*)(const char* utf8, bool error);

// The line, built in a buffer of its own; names in it are shown as
// visible_name.h shows them.
class ErrorLine {
 public:
  explicit ErrorLine(ShowLine showWithoutConsole = nullptr);

  ErrorLine& Append(const char* text);
  ErrorLine& Append(const char* text, std::size_t length);
  // `pattern` with its one %s replaced by `name`, made visible.
  ErrorLine& Pattern(const char* pattern, const char* name);
  ErrorLine& Name(const char* name);

  // Writes the line to standard error; without one, shows it in a box where
  // the process can.
  void Show();

 private:
  ShowLine show_;
  char line_[3 * 4096 + 512] = {};
  TextBuilder text_{line_, sizeof line_};
};

}  // namespace zorep::ui
