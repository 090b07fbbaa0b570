#pragma once
// Carrying out one command line: redirections first, then a built-in
// command or an external program.
#include <string_view>

#include "interpreter/session.h"

namespace vorsk::cmd {

// Returns the line's status: the command's own, 0 for a blank line, 1 when
// the line is faulty, a redirection cannot be opened or the command is
// unknown (the message then goes to the error stream and nothing runs).
int runLine(std::string_view text, Session& session, const Streams& streams);

}  // namespace vorsk::cmd
