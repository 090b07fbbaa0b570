#include "system/pseudo_terminal.h"

#include <fcntl.h>
#include <stdlib.h>

#include <array>
#include <cerrno>
#include <climits>

namespace vorsk {

int openPseudoTerminal(PseudoTerminal& pty) {
    pty.master.reset(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
    if (!pty.master.valid() || grantpt(pty.master.get()) != 0 || unlockpt(pty.master.get()) != 0)
        return errno;
    // ptsname_r: the name in a buffer of ours, not in one a later call
    // anywhere in the program would overwrite.
    std::array<char, PATH_MAX> name{};
    if (ptsname_r(pty.master.get(), name.data(), name.size()) != 0) return errno;
    pty.slaveName = name.data();
    pty.slave.reset(open(name.data(), O_RDWR | O_NOCTTY | O_CLOEXEC));
    return pty.slave.valid() ? 0 : errno;
}

}  // namespace vorsk
