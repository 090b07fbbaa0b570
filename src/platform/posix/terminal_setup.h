#pragma once
// Where the port finds its terminal: the descriptors for keys, the screen
// and redirected output, and how long a lone Esc waits.
#include <chrono>

#include "system/unique_descriptor.h"

namespace vorsk {

// The descriptors the port works with. Plain numbers are borrowed and
// never closed here.
struct TerminalSetup {
    int inputFd = 0;           // keys come from here
    int screenFd = -1;         // the terminal the screen goes to; -1: none
    int standardOutputFd = 1;  // where redirected output goes
    // Holds screenFd when it was opened for the port, which closes it last,
    // after the terminal is given back.
    UniqueDescriptor openedScreen;
    bool inputIsConsole = false;
    bool outputIsConsole = false;
    std::chrono::milliseconds escDelay{25};  // a lone ESC is Esc after this
};

// The process's own setup: the screen on standard output when it is a
// terminal, else on /dev/tty when that opens, else nowhere; ESCDELAY from
// the environment. A closed standard descriptor is first opened on
// /dev/null: closed standard input reads as input that has run out.
TerminalSetup findTerminal();

}  // namespace vorsk
