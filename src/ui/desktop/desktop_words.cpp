#include "ui/desktop/desktop_words.h"

namespace zorep::desktop {

const DesktopWords& WordsOf(ui::Language language) {
  static const DesktopWords kJapanese = {
      .noTool =
          "zorep のダイアログを表示するには zenity か kdialog が必要ですが、"
          "どちらもインストールされていません。どちらかをインストールするか、"
          "端末で zorep を起動してください。",
      .toolFailed = "ダイアログを表示できませんでした (%s の終了ステータス %d)。",
  };
  static const DesktopWords kEnglish = {
      .noTool =
          "zorep shows its dialogs with zenity or kdialog, and neither is installed. "
          "Install one of them, or start zorep in a terminal.",
      .toolFailed = "The dialog could not be shown (%s ended with exit status %d).",
  };
  return language == ui::Language::kJapanese ? kJapanese : kEnglish;
}

}  // namespace zorep::desktop
