// A command line split into a program and its arguments as a desktop entry's
// Exec value is split, so a line copied from a .desktop file runs the same:
// first the string escapes of such a value (\s \n \t \r \\), then arguments
// separated by spaces, each either plain or wholly in double quotes, where \"
// \` \$ \\ stand for the character; a reserved character (space, tab, line
// break, " ' \ > < ~ | & ; $ * ? # ( ) `) outside quotes makes the line
// invalid, since only a shell would give it a meaning and there is no shell
// unless the line names one. Field codes: %% is a percent sign; the codes of
// files, URLs, the icon and the entry's file stand for nothing here (an
// argument of only such a code is dropped), %c for "Velmon"; the deprecated
// codes are dropped; any other % is invalid.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmon::actions {

struct ExecLine {
    std::vector<std::string> argv;  // empty when the line is empty or invalid
    std::string error;              // why the line cannot be run; empty when it can
};

ExecLine splitExecLine(std::string_view line);

// The program of a split line as a log may name it: its file name, without
// the folders or the arguments (which may hold a password).
std::string programName(const std::vector<std::string>& argv);

}  // namespace velmon::actions
