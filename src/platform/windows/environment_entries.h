#pragma once
// The process environment as the command runner reads it: environ-style
// "NAME=value" entries.
#include <string>
#include <vector>

namespace vorsk {

// Windows spells its variables in any case ("ComSpec"): the interpreter's
// entry gets the name the command runner looks for. Where there is none,
// `systemInterpreter` (the system's own cmd.exe) stands in, unless empty.
std::vector<std::string> environmentEntries(std::vector<std::string> entries,
                                            const std::string& systemInterpreter);

}  // namespace vorsk
