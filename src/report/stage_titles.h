// The titles of the game's 62 stages, in code page 932.
#pragma once

#include <cstddef>

#include "save/save_summary.h"

namespace zorep {

// Each title is exactly this many bytes: three to ten double-byte characters
// followed by blanks.  A terminating zero byte follows in the table.
inline constexpr std::size_t kStageTitleLength = 20;

// Entry 0 is the title of stage 1; entries 52 to 61 are the ten extra stages.
// A declaration only: the constant table is defined in stage_titles.cpp.
// NOLINTNEXTLINE(bugprone-dynamic-static-initializers)
extern const char StageTitles[kStageCount][kStageTitleLength + 1];

}  // namespace zorep
