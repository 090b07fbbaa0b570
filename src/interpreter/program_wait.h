#pragma once
// Waiting for a started program to end. A program that stops (SIGSTOP sent
// to itself, a read from the terminal in the background) would hold the
// interpreter for ever, as no one here can continue it later: it is
// continued, and killed when it stops again within a second of that.
// Asked to end meanwhile (SIGTERM, SIGHUP), the interpreter asks the
// program too and ends after it, killing it when it has not ended within a
// second: nobody could end it once we are gone.
#include "process/child.h"

namespace vorsk::cmd {

// The program's exit status, 128 + the signal when a signal ended it, or 1
// when it cannot be waited for.
int waitForProgram(Child& child);

}  // namespace vorsk::cmd
