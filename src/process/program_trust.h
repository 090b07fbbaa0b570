#pragma once
// Whether a program may be run as the operator, decided on the open file.
// Anyone who could change the file, replace it, or re-point a link on the
// way to it could otherwise choose what the operator runs; so the file is
// opened once, every rule is applied to what was opened, and that open file
// is what starts (program_start.h), whatever happens to its names meanwhile.
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "process/trust_rule.h"
#include "system/unique_descriptor.h"

namespace vorsk {

// A program file opened once and found trustworthy on the open descriptor.
struct OpenedProgram {
    UniqueDescriptor file;  // read-only, close-on-exec, never one of 0-2
    std::string name;       // as it was found: for messages and as its own name
    // For a "#!" script: its interpreter, opened and checked the same way,
    // and the words of its first line (the path as written, then the
    // argument if there is one).
    UniqueDescriptor interpreter;
    std::vector<std::string> interpreterWords;
};

// The program opened, or why not, naming what failed.
using TrustCheck = Result<OpenedProgram>;

// Opens `name` in `directory` (a descriptor of it), following links part
// by part (path_walk.h). The trust rule (trust_rule.h) holds for every
// link, the file, the folders the walk looks names up in and every folder
// above the file's; the folder holding a program may not be writable by
// everyone even with the sticky bit (a shared folder such as /tmp never
// supplies one).
// A script's interpreter must be an absolute path that passes the same
// rules and is no script itself. `shownDirectory` names the directory in
// messages. The file must be executable by the operator unless it is read
// to be run otherwise (a DOS program, run in an emulator).
enum class ExecuteBit { Required, NotNeeded };
TrustCheck openTrusted(int directory, std::string_view shownDirectory, std::string_view name,
                       const Operator& op, ExecuteBit executeBit = ExecuteBit::Required);

// The same for a path as written: absolute, or from the current directory.
TrustCheck openTrustedPath(std::string_view path, const Operator& op);

// A command as a program is named to be started: a path with a slash as
// written; a bare name only in the absolute directories of `searchPath`
// (colon-separated), in order, never in the current directory. The first
// trusted file found wins; others are passed over.
TrustCheck openTrustedCommand(std::string_view command, std::string_view searchPath,
                              const Operator& op);

// The directory `path` names (absolute, or from the current directory),
// held open. It is followed part by part (path_walk.h): every folder a part
// is looked up in, and every link on the way, passes the trust rule, and
// the directory reached passes it too, with every folder above it. The
// problem names what failed when it was refused, and is empty when it
// could not be opened.
Result<UniqueDescriptor> openTrustedFolder(const std::string& path, const Operator& op);

// The name of the directory `directory` refers to, as the system knows it;
// `fallback` when the system cannot say (a name longer than it handles).
std::string directoryName(int directory, std::string_view fallback);

}  // namespace vorsk
