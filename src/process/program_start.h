#pragma once
// Starting exactly the file that was opened and checked (program_trust.h):
// by its descriptor, never by a name looked up again. A "#!" script is
// started as the kernel would, through its checked interpreter, which is
// handed the script's own descriptor as /dev/fd/N.
#include <string>
#include <vector>

#include "base/result.h"
#include "process/program_trust.h"
#include "process/word_list.h"

namespace vorsk {

// Everything the start needs, prepared before the child is made, so that it only
// makes system calls.
struct ProgramStart {
    int execute = -1;  // what the kernel starts: the program or its interpreter
    int script = -1;   // a script's own descriptor, left open across the start
    WordList arguments;
};

// `arguments` are the program's words, its own name first. The program must
// outlive the returned value.
ProgramStart planStart(const OpenedProgram& program, std::vector<std::string> arguments);

// Whether the program can start here, found before anything is made: a
// script needs /dev/fd, which is /proc's.
Result<> startable(const OpenedProgram& program);

// In the child, after its descriptors are set: starts the program with
// `environment`. Returns only when it could not, with errno telling why.
// Async-signal-safe.
void startProgram(const ProgramStart& start, char* const* environment);

}  // namespace vorsk
