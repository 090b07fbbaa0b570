#pragma once
// The private line between the emulator's COM1 and this process: a
// pseudo-terminal pair in raw mode that only the operator's account can
// open, held on both sides until the run ends.
#include <string>

#include "system/pseudo_terminal.h"

namespace vorsk::cmd {

struct MirrorChannel {
    UniqueDescriptor master;  // ours: frames in, keys out
    UniqueDescriptor slave;   // held so that the line stays up while the emulator opens it
    std::string port;         // the slave as the emulator names it: "pts/N"
};

// False when no private line could be made.
bool openMirrorChannel(MirrorChannel& channel);

}  // namespace vorsk::cmd
