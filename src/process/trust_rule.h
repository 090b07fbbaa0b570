#pragma once
// The one rule on what the operator may run, read, write or delete: no
// other account may be able to change it. An account is trusted when it is
// the operator or root, or reaches the entry only through a group the
// operator belongs to; entries of an access control list count like the
// mode's bits. A folder with the sticky bit lets others change only their
// own entries in it, so it leaves the operator's entries there trusted.
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "process/access_list.h"

namespace vorsk {

// Whose programs may run, and which groups may share in changing them.
struct Operator {
    uid_t id = 0;
    std::vector<gid_t> groups;  // the effective group and the supplementary ones
};

Operator currentOperator();

enum class Distrust {
    None,
    ForeignOwner,    // owned by neither the operator nor root
    WritableByAll,   // a file anyone may change
    ForeignGroup,    // a group the operator is not in may change it
    ForeignUser,     // a user named in its access list may change it
    OpenDirectory,   // a directory anyone may add to or rename in (sticky or not)
    OpenAncestor,    // a directory further up that anyone may rename in
    GroupTemporary,  // a temporary folder without the sticky bit that a group may rename in
};

// Where the entry stands: the file itself (or a link on the way to it),
// the folder holding it, or a folder further up. A temporary folder holds
// folders of the operator's that must stay where they were made: others
// may write in it only where the sticky bit keeps them to their own
// entries, members of the operator's groups included.
enum class Place { File, Directory, Ancestor, Temporary };

struct EntryFacts {
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0;
    Writers writers;
};

struct Verdict {
    Distrust distrust = Distrust::None;
    unsigned id = 0;  // the account or group it names
};

// The rule for one entry; pure. A link's own mode means nothing: where it
// leads is checked in turn.
Verdict entryVerdict(const EntryFacts& entry, const Operator& op, Place place);

// The facts of the entry `fd` holds (any descriptor); nullopt when it
// cannot be looked at.
std::optional<EntryFacts> entryFacts(int fd);

// "writable by group sysop", "owned by user bob", ...: what the verdict
// says of its entry.
std::string verdictText(const Verdict& verdict);

// The folder `directory` and every folder above it up to the root, by
// descriptor; `shown` names it, `place` says how the folder itself is
// judged (Place::Ancestor when only the operator's own entry in it
// matters). The problem is the refusal naming the folder and the account
// or group.
Result<> trustedFolder(int directory, const std::string& shown, const Operator& op,
                       Place place = Place::Directory);

// The folder alone, where every folder above it has passed already.
Result<> trustedFolderItself(int directory, const std::string& shown, const Operator& op,
                             Place place = Place::Directory);

}  // namespace vorsk
