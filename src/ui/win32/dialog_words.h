// How the Windows program shows each dialog, message and question of the
// run: the fields of the file dialog record, the message box's text,
// caption and style.  The words are those every front end shares
// (ui/words.h), in UTF-8; the front end turns them into UTF-16 at the
// system's boundary.  A message about a file failure is its text, then a
// line naming the cause where the system gives one.  Nothing here calls the
// system, so the rendering is checked on every build.
#pragma once

#include <cstdint>
#include <span>

#include "base/path.h"
#include "platform/platform.h"
#include "run/user_interface.h"
#include "ui/language.h"
#include "ui/words.h"

namespace zorep::win32 {

// The system's flags of the file dialogs and the message box, and the
// answer Yes; common_dialogs.cpp holds each to the value <windows.h> gives.
inline constexpr std::uint32_t kOfnOverwritePrompt = 0x2;
inline constexpr std::uint32_t kOfnHideReadOnly = 0x4;
inline constexpr std::uint32_t kOfnFileMustExist = 0x1000;

inline constexpr unsigned kMbYesNo = 0x4;
inline constexpr unsigned kMbIconError = 0x10;
inline constexpr unsigned kMbIconQuestion = 0x20;
inline constexpr unsigned kMbIconWarning = 0x30;
inline constexpr unsigned kMbDefaultButton2 = 0x100;
inline constexpr unsigned kMbSetForeground = 0x10000;
inline constexpr unsigned kMbTopmost = 0x40000;
inline constexpr int kIdYes = 6;

// The fields of the file dialog record that a dialog sets; every other field
// of the system's record is zero.
struct DialogRecord {
  std::span<const ui::FileFilter> filters;  // each its words, then its Windows pattern
  ui::Language language;                    // of the filters' words
  std::uint32_t filterIndex;
  char* file;  // the name buffer: proposal in, choice out
  std::uint32_t maxFile;
  const char* initialFolder;
  const char* title;
  std::uint32_t flags;
};

// The record of the dialog that `request` opens, in `language`.
DialogRecord DialogRecordFor(const DialogRequest& request, ui::Language language);

// The longest name a file dialog takes in every version of Windows, and the
// longest folder it starts in (a folder must leave room for an 8.3 name:
// Wine's dialog breaks with longer ones), in UTF-16 units with the
// terminator.
inline constexpr std::size_t kDialogNameLimit = 260;
inline constexpr std::size_t kDialogFolderLimit = 248;

// The UTF-16 units of the UTF-8 `text`, its terminator counted.
std::size_t Utf16UnitsOf(const char* text);

// Sets where `record` starts so that the dialog can take it: its proposal
// when its folder and the whole name are short enough; else the proposal's
// folder alone (into `folder`) when that is; else, as for a proposal whose
// folder is gone, `workingFolder`, and no folder at all where even that is
// too long.
void FitDialogStart(DialogRecord& record, const char* workingFolder, char (&folder)[kPathCapacity]);

// A message box: its text (in a buffer of its own, with room for two whole
// names), caption and style.
struct MessageBoxText {
  char text[2 * kPathCapacity + 1024];
  const char* caption;
  unsigned style;
};

// The message, under the name of the file it is about.
void ComposeMessage(const Notice& notice, ui::Language language, MessageBoxText& box);
// The question, under the name of the file it is about.
void ComposeQuestion(Question question, const char* name, ui::Language language,
                     MessageBoxText& box);
// The box that says a dialog could not be shown, with the system's code.
void ComposeDialogFailure(std::uint32_t code, ui::Language language, MessageBoxText& box);

}  // namespace zorep::win32
