#pragma once
// The pseudo-terminal a command runs on, and the keys it leaves there.
#include <string>

#include "system/unique_descriptor.h"

namespace vorsk {

struct CommandPty {
    UniqueDescriptor master;  // non-blocking
    UniqueDescriptor slave;
    std::string slaveName;  // to read back what the program left unread
};

// A pty of the screen's size; 0, or the errno of the step that failed.
int openCommandPty(CommandPty& pty);

// Line editing on the pty follows the operator's terminal `keys`: its erase
// key and whether it sends UTF-8. The rest of the pty's modes stay the
// usual cooked ones, whatever raw mode ours is in.
void matchOperatorTerminal(int slave, int keys);

// The keys passed on that the program never read, as typed (Enter as
// Enter, not the line feed the line discipline made of it).
std::string unreadKeys(const std::string& slaveName);

}  // namespace vorsk
