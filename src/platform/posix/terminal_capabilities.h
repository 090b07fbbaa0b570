#pragma once
// What the terminal in use can show, from terminfo, the environment and the
// locale.
#include <string_view>

#include "terminal/terminal_writer.h"

namespace vorsk {

// The environment's part: TERM, COLORTERM and the locale's character set
// (the locale must already be set). `terminfoColours` is terminfo's
// "colors" (negative when absent).
TerminalCapabilities capabilitiesFrom(std::string_view term, std::string_view colourTerm,
                                      std::string_view codeset, int terminfoColours);

// The capabilities of the terminal on `fd` as the process's environment
// describes it.
TerminalCapabilities capabilitiesFromTerminfo(int fd);

}  // namespace vorsk
