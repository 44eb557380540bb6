/*
 * Holds the terminal prompts' texts in Japanese and in English and hands out one language's table;
 * both tables are function-local statics, so the reference returned stays valid for the whole run,
 * which TerminalUserInterface relies on by keeping it in words_.
 */
#include "ui/terminal/terminal_words.h"

namespace zorep::terminal {
const TerminalWords& WordsOf(Language language) {
  // The designated initializers must follow the member order of TerminalWords, and a member left
  // out would be a null pointer.
  static const TerminalWords kJapanese = {
      .proposed = "提案: %s\n",
      .folder = "フォルダー: %s\n",
      .askWithProposal = "ファイル名 (空欄のまま Enter で提案どおり): ",
      .askToCancel = "ファイル名 (空欄のまま Enter で取り消し): ",
      .tooLong = "名前が長すぎます (4095 バイトまで)。\n",
      .hasNul = "入力に NUL 文字が含まれています。もう一度入力してください。\n",
      .isFolder = "%s はフォルダーです。ファイル名を入力してください。\n",
      .noSuchFile = "%s: ファイルが見つかりません。\n",
      .exists = "%s は既に存在します。\n",
      .replace = "上書きしますか？ [y/N]: ",
      .hold = "Enter を押すと閉じます: ",
  };
  static const TerminalWords kEnglish = {
      .proposed = "Proposed: %s\n",
      .folder = "Folder: %s\n",
      .askWithProposal = "File name (empty: proposed): ",
      .askToCancel = "File name (empty: cancel): ",
      .tooLong = "The name is too long (4095 bytes at most).\n",
      .hasNul = "The answer holds a NUL byte; type it again.\n",
      .isFolder = "%s is a folder; give a file name.\n",
      .noSuchFile = "%s: no such file.\n",
      .exists = "%s already exists.\n",
      .replace = "Replace it? [y/N]: ",
      .hold = "Press Enter to close: ",
  };
  // Any language other than Japanese gets the English words.
  return language == Language::kJapanese ? kJapanese : kEnglish;
}

}  // namespace zorep::terminal
