#pragma once
// The private folder of one DOS run: the emulator's working directory, its
// HOME and configuration, and drive D:. It is made in a temporary folder no
// other account can change (others may add to a sticky one, but not touch
// what is ours), every file in it is made and read through its descriptor,
// and it is removed, contents and all, when this object goes.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

#include "process/program_trust.h"
#include "system/unique_descriptor.h"

namespace vorsk::cmd {

// Why a temporary folder (its owner, group and mode) cannot hold the
// private folder; empty when it can. Pure.
std::string temporaryFolderProblem(uid_t owner, gid_t group, mode_t mode, const Operator& op);

class PrivateFolder {
public:
    struct Made;
    // In TMPDIR when it is absolute and passes the rule, else in /tmp; its
    // name is the temporary folder's own, links resolved. `fits` says which
    // names the emulator's configuration can hold.
    static Made make(const Operator& op, bool (*fits)(std::string_view));

    PrivateFolder(PrivateFolder&&) = default;
    PrivateFolder& operator=(PrivateFolder&&) = delete;
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    ~PrivateFolder();

    int descriptor() const { return folder_.get(); }
    // For the emulator, which takes names: `relative` inside the folder.
    std::string path(std::string_view relative) const;

    // A folder, and a new file with `text`, inside: `relative` has at most
    // one folder part, made here before.
    bool makeFolder(std::string_view name) const;
    bool writeFile(std::string_view relative, std::string_view text) const;
    // A new file for writing, owned by the caller.
    UniqueDescriptor createFile(std::string_view relative) const;
    // A file made inside, for reading as it streams; invalid when there is none.
    UniqueDescriptor openFile(std::string_view relative) const;
    std::optional<std::string> readFile(std::string_view relative) const;

private:
    PrivateFolder(UniqueDescriptor temporary, std::string temporaryName, std::string name,
                  UniqueDescriptor folder);
    // The folder holding `relative`'s last part, and that part.
    std::pair<UniqueDescriptor, std::string> locate(std::string_view relative) const;

    UniqueDescriptor temporary_;  // where it was made: to remove it from
    std::string temporaryName_;
    std::string name_;  // its own name there
    UniqueDescriptor folder_;
};

struct PrivateFolder::Made {
    std::optional<PrivateFolder> folder;
    std::vector<std::string> skipped;  // why a temporary folder was passed over
};

}  // namespace vorsk::cmd
