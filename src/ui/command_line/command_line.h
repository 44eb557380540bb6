// zorep's command line on systems other than Windows: --help and --version
// answer and end with status 0, any other argument is a usage error (status
// 2), and no argument at all starts the run.
#pragma once

namespace zorep::command_line {

// Answers the command line; false when it holds no argument and the run is
// to start.  `version` is the program's version.
bool AnswerCommandLine(int argc, char** argv, const char* version, int& status);

}  // namespace zorep::command_line
