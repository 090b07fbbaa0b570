#pragma once
// The terminal in use, described from its terminfo entry, the process's
// environment and the locale (already set for the codeset).
#include "platform/posix/terminfo_reader.h"
#include "terminal/terminal_capabilities.h"

namespace vorsk {

TerminalCapabilities capabilitiesFromTerminfo(const TerminfoEntry& terminfo);

}  // namespace vorsk
