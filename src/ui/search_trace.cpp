/*
 * Reports verbose mode's search through a watcher of two callbacks: one for a registry passed over
 * as too large, one at the search's end. Each line is its own ErrorLine starting with "search for
 * the game: " and is written at once. The end report writes three lines: the prefix count of each
 * source, the budget spent against its limit, and the outcome.
 */
#include "ui/search_trace.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "paths/game/system_reg.h"
#include "ui/error_line.h"

namespace zorep::ui {
namespace {

constexpr char kStart[] = "search for the game: ";

// The sources as the README names them, in the order of PrefixSource.
constexpr const char* kSourceNames[kPrefixSourceCount] = {"$WINEPREFIX", "~/.wine", "Steam",
                                                          "Lutris",      "Heroic",  "Bottles"};

void TooLarge(const char* systemReg) {
  char bound[64];
  // Shifting right by 20 gives the bound in whole MiB, rounded down.
  std::snprintf(bound, sizeof bound, ": larger than %zu MiB, which no Wine registry is",
                kMostRegistryBytes >> 20);
  ErrorLine().Append(kStart).Append("passed over ").Name(systemReg).Append(bound).Show();
}

void Ended(const PrefixSearchReport& report, const char* prefix) {
  // The prefixes of each source searched, and of those not reached.
  ErrorLine sources;
  sources.Append(kStart);
  const auto last = static_cast<std::size_t>(report.source);
  // A search that ended at $WINEPREFIX lists only it; any other lists every other source. With
  // report.source at index 2 ("Steam"), first is 1 and after is 6: the entries for ~/.wine and
  // Steam give counts, and Lutris, Heroic and Bottles read "not reached".
  const std::size_t first = report.source == PrefixSource::kWinePrefix ? 0 : 1;
  const std::size_t after = report.source == PrefixSource::kWinePrefix ? 1 : kPrefixSourceCount;
  for (std::size_t source = first; source < after; ++source) {
    char count[96];
    if (source > last) {
      std::snprintf(count, sizeof count, "%s not reached", kSourceNames[source]);
    } else {
      // A count equal to kMostPrefixesOfASource is flagged, since that is the most a source is
      // allowed to give.
      std::snprintf(count, sizeof count, "%s %zu prefix%s%s", kSourceNames[source],
                    report.examined[source], report.examined[source] == 1 ? "" : "es",
                    report.examined[source] == kMostPrefixesOfASource ? " (all it may give)" : "");
    }
    sources.Append(source > first ? ", " : "").Append(count);
  }
  sources.Show();

  char spent[256];
  // The byte and file counters are 64-bit, hence the PRIu64 formats.
  std::snprintf(spent, sizeof spent,
                "read %" PRIu64 " of %" PRIu64 " bytes, opened %" PRIu64 " of %" PRIu64
                " files; passed over %zu system.reg file%s larger than %zu MiB",
                report.spent.bytes, report.budget.bytes, report.spent.files, report.budget.files,
                report.tooLarge, report.tooLarge == 1 ? "" : "s", kMostRegistryBytes >> 20);
  ErrorLine().Append(kStart).Append(spent).Show();

  ErrorLine end;
  end.Append(kStart);
  switch (report.end) {
    case SearchEnd::kFound:
      // A null prefix still means the key was found; only the prefix's name could not be given.
      if (prefix != nullptr) {
        end.Append("its key is in ").Name(prefix);
      } else {
        end.Append("its key is in a prefix whose name is too long");
      }
      break;
    case SearchEnd::kNowhere:
      end.Append("no prefix holds its key");
      break;
    case SearchEnd::kOutOfBytes:
      end.Append("stopped: its budget of bytes ran out before it found the key");
      break;
    case SearchEnd::kOutOfFiles:
      end.Append("stopped: its budget of files ran out before it found the key");
      break;
  }
  end.Show();
}

}  // namespace

// Any non-empty value other than exactly "0" turns verbose mode on, so "00" and "false" do too.
bool VerboseWanted(const char* value) {
  return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
}

const PrefixSearchWatcher* SearchTrace() {
  // The watcher is static, so the returned pointer stays valid for the whole run.
  static constexpr PrefixSearchWatcher kTrace = {TooLarge, Ended};
  return &kTrace;
}

}  // namespace zorep::ui
