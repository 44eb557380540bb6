/*
 * Gives the desktop front end's own messages in Japanese or English, picked by the user's
 * language; any language other than Japanese gets English.
 */
#include "ui/desktop/desktop_words.h"

namespace zorep::desktop {

const DesktopWords& WordsOf(ui::Language language) {
  // Function-local statics, built once on the first call, so the returned reference stays valid
  // for the program's life.
  static const DesktopWords kJapanese = {
      .noTool =
          "zorep のダイアログを表示するには zenity か kdialog が必要ですが、"
          "どちらもインストールされていません。どちらかをインストールするか、"
          "端末で zorep を起動してください。",
      .noDisplay =
          "デスクトップの画面に接続できないため、ダイアログを表示できません "
          "(DISPLAY か WAYLAND_DISPLAY が、応答しない画面を指しています)。"
          "端末で zorep --terminal を起動してください。",
      .toolFailed = "ダイアログを表示できませんでした (%s の終了ステータス %d)。",
      .unusableName =
          "選んだファイルの名前を受け取れませんでした (名前が UTF-8 でないのかもしれません)。"
          "別のファイルを選ぶか、ファイルの名前を変えてください。",
  };
  // toolFailed must keep exactly one %s followed by one %d, in both languages, since it is a
  // format for snprintf with the tool's name and then its exit status.
  static const DesktopWords kEnglish = {
      .noTool =
          "zorep shows its dialogs with zenity or kdialog, and neither is installed. "
          "Install one of them, or start zorep in a terminal.",
      .noDisplay =
          "The dialogs cannot be shown: the desktop's display does not answer (DISPLAY or "
          "WAYLAND_DISPLAY names a display that is not there). Start zorep --terminal in a "
          "terminal.",
      .toolFailed = "The dialog could not be shown (%s ended with exit status %d).",
      .unusableName =
          "The dialog did not give back the name of the file chosen (its name may not be "
          "UTF-8). Choose another file, or rename it.",
  };
  return language == ui::Language::kJapanese ? kJapanese : kEnglish;
}

}  // namespace zorep::desktop
