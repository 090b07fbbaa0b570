#pragma once
// Finding a program by its DOS-style name and running it, waited for.
// Nothing is ever handed to /bin/sh: the file found is opened once, checked
// on the open descriptor and started from that descriptor with the words as
// its arguments, so that renaming or swapping names meanwhile changes
// nothing about what runs.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "interpreter/dos/dos_program_kind.h"
#include "interpreter/session.h"
#include "process/program_trust.h"

namespace vorsk::cmd {

struct ExternalProgram {
    std::filesystem::path path;  // where it was found: the program's own name
    OpenedProgram opened;        // the checked file, which is what runs
    ProgramKind kind = ProgramKind::Native;
};

struct Lookup {
    std::optional<ExternalProgram> program;
    std::vector<std::string> skipped;  // one line for each untrusted file passed over
};

// Looks in the current directory first, then along the search path; a name
// with a slash is looked for only in its own directory. Entries are compared
// without regard to case, and the name may leave off a .COM, .EXE or .BAT
// ending. Only regular files count that are executable or DOS programs
// (dos_program_kind.h), and only those that the operator may trust (see
// program_trust.h); any other is passed over with a line saying why, and the
// search goes on as if it were not there.
Lookup findExternal(std::string_view name, const Session& session);

// Runs the program in the session's current directory with the given
// descriptors and returns its exit status, or 128 + signal when it was
// killed. A program that cannot be started gets a message on the error
// stream and status 1, and the session's host report says that it cannot
// run here.
int runExternal(const ExternalProgram& program, const std::vector<std::string>& arguments,
                const Session& session, const Streams& streams);

}  // namespace vorsk::cmd
