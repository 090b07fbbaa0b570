#pragma once
// Who besides the owner may write to a file, by its mode and its access
// control list: the list can give write access to named users and groups
// that the mode's bits do not show.
#include <sys/types.h>

#include <optional>
#include <string_view>
#include <vector>

namespace vorsk {

struct Writers {
    bool everyone = false;
    std::vector<gid_t> groups;  // the owning group and named ones, with write access
    std::vector<uid_t> users;   // named users with write access
};

// From the mode alone, and from the mode with the access list as the
// system stores it (the "system.posix_acl_access" attribute); a list that
// cannot be read counts as one that grants write to everyone.
Writers writersOf(gid_t group, mode_t mode);
Writers writersOf(gid_t group, mode_t mode, std::string_view accessList);

}  // namespace vorsk
