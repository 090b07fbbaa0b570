#pragma once
// The pseudo-terminal a command runs on, and the keys it leaves there.
#include <string>
#include <string_view>

#include "system/pseudo_terminal.h"

namespace vorsk {

// A pty of the screen's size; 0, or the errno of the step that failed.
int openCommandPty(PseudoTerminal& pty);

// Line editing on the pty follows the operator's terminal `keys`: its erase
// key and whether it sends UTF-8. The rest of the pty's modes stay the
// usual cooked ones, whatever raw mode ours is in.
void matchOperatorTerminal(int slave, int keys);

// Puts keys typed before the program started into its terminal's input
// unechoed: on the PC nothing shows a key until a program reads it.
void placeTypedAhead(int master, int slave, std::string_view keys);

// What still waits in the program's terminal of the keys passed on, as its
// line editing left it.
std::string unreadKeys(const std::string& slaveName);

}  // namespace vorsk
