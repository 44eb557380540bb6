// What the run's dialogs, messages, questions and the causes of file
// failures say, in Japanese and in English (UTF-8), for the front ends that
// speak the user's language: the terminal's prompts, the desktop's dialogs
// and the command line.
#pragma once

#include <span>

#include "platform/platform.h"
#include "report/stage_formats.h"
#include "run/user_interface.h"
#include "ui/language.h"

namespace zorep::ui {

// The dialog's title.
const char* TitleOf(FileDialog dialog, Language language);
// The message's text (lines separated by LF), and the dialog whose title
// stands above it.
const char* TextOf(Message message, Language language);
FileDialog DialogOf(Message message);
const char* TextOf(Question question, Language language);
FileDialog DialogOf(Question question);
// The line that names a cause; null where there is none to name.
const char* CauseOf(platform::FileError cause, Language language);
// What stands before the name of a file that zorep kept for the user.
const char* KeptLabelOf(Language language);
// What a front end that says so tells once the report is written: a
// pattern whose %s is the report's path and %u its size.
const char* WrotePatternOf(Language language);

// What the page of --format=html says around the values.
const PageWords& PageWordsOf(Language language);

// A kind of file that a file dialog offers in its list.
struct FileFilter {
  const char* text;  // what the list shows, in Japanese
  const char* english;
  const char* pattern;  // the names it shows, as the Windows dialogs take them
  const char* glob;     // the same names, as a desktop's dialog takes them
};

// The filters of `dialog`, the one selected at first first: those of the
// Windows program's dialogs.  Its "*.*" takes every name there, dotted or
// not; a desktop's glob for every name is "*".  The Windows dialogs match
// names in any case, and so do the globs (SAVE01.DAT, from a FAT stick or a
// Windows backup, is a save like Save01.dat).
std::span<const FileFilter> FiltersOf(FileDialog dialog);
const char* TextOf(const FileFilter& filter, Language language);

}  // namespace zorep::ui
