#pragma once
// Asking a terminal that terminfo gives only 8 or 16 colours what it really
// takes: the last entry of a 256-colour palette, its own "colors" and "RGB"
// capabilities, then the primary device attributes, which every terminal
// answers, and answers last. So the end of the answers is known without
// waiting for any that never come.
#include <string>

#include "terminal/terminal_replies.h"

namespace vorsk {

std::string colourQuery();

// The colours to draw in after `reply`: better than `current` only when the
// reply shows it.
int coloursAfter(const TerminalReply& reply, int current);

}  // namespace vorsk
