#pragma once
// Whether a file found by name may be run as the operator. Anyone who can
// change the file, replace it, or re-point a link on the way to it could
// otherwise choose what the operator runs.
#include <filesystem>
#include <optional>
#include <string>

#include <sys/types.h>

namespace vorsk::cmd {

enum class Distrust {
    None,
    ForeignOwner,   // owned by neither the operator nor root
    WritableByAll,  // a file anyone may change
    OpenDirectory,  // a directory anyone may add to or rename in (sticky or not)
    OpenAncestor,   // a directory further up that anyone may rename in
};

// The rules on one entry's owner and mode (from lstat); pure.
Distrust fileDistrust(uid_t owner, mode_t mode, uid_t operatorId);
Distrust directoryDistrust(mode_t mode);
Distrust ancestorDistrust(mode_t mode);

struct TrustedProgram {
    std::filesystem::path real;  // the file that actually runs, links followed
};

struct TrustCheck {
    std::optional<TrustedProgram> program;
    std::string problem;  // why not, naming what failed; empty when trusted
};

// Follows `candidate` through its links to the file that would run. Every
// link and the file must pass the owner rule, the file must not be writable
// by everyone, their directories must not be writable by everyone, and no
// directory above those may be writable by everyone without the sticky bit.
TrustCheck checkTrust(const std::filesystem::path& candidate, uid_t operatorId);

}  // namespace vorsk::cmd
