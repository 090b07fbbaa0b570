#pragma once
// Where a DOS program's standard output goes and where its screen shows,
// chosen as a PC would: standard output on the screen unless it was sent
// elsewhere, the screen on whichever output stream is a terminal, and
// without any terminal the last screen as lines on standard output.
#include "interpreter/dos/dos_rules.h"
#include "interpreter/session.h"

namespace vorsk::cmd {

struct Destinations {
    DosOutput output = DosOutput::Screen;
    int display = -1;         // a terminal, or -1
    bool linesAtEnd = false;  // the last screen as lines on standard output
};

Destinations destinationsFor(const Streams& streams);

// Whether the locale's character set is UTF-8, as the environment names it.
bool localeIsUtf8();

}  // namespace vorsk::cmd
