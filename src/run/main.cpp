// zorep: exports a save file of the game as a stage report.  The command
// line plays no part; the process always ends with status 1.
#include "platform/platform.h"
#include "run/export_run.h"

int main() {
  zorep::platform::PrepareProcess();
  zorep::platform::EndProcess(zorep::ExportRun(zorep::platform::SystemUserInterface()));
}
