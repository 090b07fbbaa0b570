#pragma once
// The question DEL asks before it deletes every file of a directory.
#include "interpreter/session.h"

namespace vorsk::cmd {

// Asks on the error stream, so that a >nul on the line cannot hide it, and
// reads the answer a line at a time from the command's input: Y or YES in
// any case goes ahead, N or NO and the end of input do not, anything else
// asks again. An answer from a file or pipe is echoed, so that what was
// decided shows. A question that cannot be written counts as no.
bool confirmWholeDirectory(const Streams& streams);

}  // namespace vorsk::cmd
