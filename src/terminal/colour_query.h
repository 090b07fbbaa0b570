#pragma once
// Asking a terminal that terminfo gives only 8 or 16 colours what it really
// takes: the last entry of a 256-colour palette (an OSC, which every
// terminal parses) and, of a terminal that takes string queries, its own
// "colors" and "RGB" capabilities.
#include <string>

#include "terminal/terminal_replies.h"

namespace vorsk {

std::string paletteQuestion();
std::string capabilityQuestions();

// The colours to draw in after `reply`: better than `current` only when the
// reply shows it.
int coloursAfter(const TerminalReply& reply, int current);

}  // namespace vorsk
