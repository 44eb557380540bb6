/*
 * Appends a notice's lines in a fixed order (message, cause, kept file) to a caller's builder; the
 * file the notice is about is appended separately, above.
 */
#include "ui/notice_text.h"

#include "ui/visible_name.h"
#include "ui/words.h"

namespace zorep::ui {

void AppendNoticeText(TextBuilder& text, const Notice& notice, Language language) {
  text.Append(TextOf(notice.message, language));
  const char* const cause = CauseOf(notice.cause, language);
  // A null from CauseOf means the notice has no cause line.
  if (cause != nullptr) {
    text.Append('\n').Append(cause);
  }
  if (HasText(notice.kept)) {
    text.Append('\n').Append(KeptLabelOf(language));
    AppendVisibleName(text, notice.kept);
  }
}

void AppendFileAbove(TextBuilder& text, const char* file) {
  if (HasText(file)) {
    AppendVisibleName(text, file);
    text.Append("\n\n");
  }
}

}  // namespace zorep::ui
