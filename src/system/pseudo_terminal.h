#pragma once
// A new pseudo-terminal pair, for a program to run on or to talk over.
#include <string>

#include "system/unique_descriptor.h"

namespace vorsk {

// Both sides close-on-exec, and neither becomes our controlling terminal.
struct PseudoTerminal {
    UniqueDescriptor master;
    UniqueDescriptor slave;
    std::string slaveName;  // the slave's device, "/dev/pts/N"
};

// 0, or the errno of the step that failed. The master side is non-blocking.
int openPseudoTerminal(PseudoTerminal& pty);

}  // namespace vorsk
