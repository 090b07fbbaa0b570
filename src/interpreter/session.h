#pragma once
// What the interpreter keeps from one line to the next, and the three
// descriptors a command runs with.
#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "base/text_screen.h"
#include "process/path_walk.h"
#include "process/program_trust.h"
#include "system/unique_descriptor.h"
#include "terminal/key_decoder.h"

namespace vorsk::cmd {

struct Streams {
    int in = 0;
    int out = 1;
    int err = 2;
};

struct Session {
    // The current directory, held open: every name is taken relative to it,
    // never to a path rebuilt from it, so renames around it (or a path too
    // long for the system) change nothing; a started program gets it as its
    // own. The interpreter's own working directory never matters.
    UniqueDescriptor directory;
    std::string directoryName;  // for the prompt, CD and DIR only
    std::string searchPath;     // the PATH value, colon-separated
    bool echoOn = true;
    bool exitRequested = false;
    int exitStatus = 0;
    // Whose programs may run: the operator's own and root's.
    Operator runner = currentOperator();
    // The terminal that CON stands for.
    std::string consolePath = "/dev/tty";
    // The screen DOS programs start on: the one the program that started us
    // handed over, then as the last DOS program left it. None when we were
    // started without one, and DOS programs start on a blank screen.
    std::optional<TextScreen> dosScreen;
    // The sequences the operator's terminal sends for its keys, as the
    // program that started us reads them; none alone, where the decoder's
    // built-in ones serve.
    KeySequences terminalKeys;
    // The pipe to the program that started us, on which we say that a
    // line's program cannot run on this host and give back the keys a DOS
    // tool left unread; invalid when there is none.
    UniqueDescriptor hostReport;
};

// A session in the directory `path` names (or the working directory for ".").
Session sessionIn(const std::string& path);

// A name as typed, relative to the session's directory (empty: that
// directory), opened as a directory; invalid when it names none. Only the
// operator's and root's links are followed on the way (path_walk.h):
// `problem` names one that was refused.
Result<WalkedFolder> openDirectory(const Session& session, std::string_view name);

// Where a name as typed leads, the same way: the folder holding its last
// part and that part, never a link.
Result<WalkEnd> walkToName(const Session& session, std::string_view name);

// Whether the session may write or delete an entry (as lstat gave it): the
// operator or root owns it. The problem says which other account does.
Result<> mayChange(const Session& session, const struct stat& entry, const std::string& shown);

// The line that tells a refusal of the trust rule: "Access denied: " and why.
std::string accessDenied(std::string_view problem);

// A name as typed, for messages: joined to the directory's name unless it
// is absolute.
std::string shownPath(const Session& session, std::string_view name);

// The name typed, as the *at() calls take it: "." for an empty one.
std::string atName(std::string_view name);

// The search path's entries in order, as written; empty ones are left out.
std::vector<std::string> searchPathEntries(const Session& session);

}  // namespace vorsk::cmd
