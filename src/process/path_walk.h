#pragma once
// Following a path part by part from held folders. Each link on the way is
// looked at before it is followed, and "." and ".." are taken on the folder
// reached so far (as the kernel takes them), never on the name as written,
// so no part of a path is passed around unchecked.
#include <string>
#include <string_view>

#include "base/result.h"
#include "process/trust_rule.h"
#include "system/unique_descriptor.h"

namespace vorsk {

enum class WalkRule {
    Links,    // a link is followed only when it is the operator's or root's
    Folders,  // that, and every folder a name is looked up in passes the trust rule
};

struct PathWalk {
    const Operator& op;
    WalkRule rule = WalkRule::Links;
    // A name that refusals leave unsaid, as the message names it already.
    std::string_view unnamed = {};
};

// How much of a folder reached has passed the rule of WalkRule::Folders:
// nothing yet, every folder above it, or it too (each as Place::Ancestor).
// A folder entered from one that passed needs only its own check.
enum class FolderCheck { None, Above, Whole };

// Where a path leads: the folder holding its last part, held open, and that
// part, which is no link (links there are followed) but may be missing.
// "." names the folder itself (a path ending in ".", ".." or "/").
struct WalkEnd {
    UniqueDescriptor folder;
    std::string shownFolder;
    std::string name;
    FolderCheck checked = FolderCheck::None;
};

// `path` from the folder `at` (named `shownAt`), or from the root when it
// is absolute; an empty one leads nowhere. Failed when the path leads
// nowhere; the problem says why when the rule refused something on the
// way, and is empty otherwise.
Result<WalkEnd> walkToEntry(int at, const std::string& shownAt, std::string_view path,
                            const PathWalk& walk);

// The folder a path names, held open (path-only); failed as walkToEntry is
// when it names none or was refused.
struct WalkedFolder {
    UniqueDescriptor folder;
    std::string shown;
};
Result<WalkedFolder> walkToFolder(int at, const std::string& shownAt, std::string_view path,
                                  const PathWalk& walk);

// "directory/name", or the name alone beside "." or nothing.
std::string joinedName(std::string_view directory, std::string_view name);

}  // namespace vorsk
