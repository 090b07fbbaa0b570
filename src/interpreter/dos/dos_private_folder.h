#pragma once
// The private folder of one DOS run: the emulator's working directory, its
// HOME and configuration, and drive D:. It is made in a temporary folder
// where nobody else can move it (others may write in a sticky one, but not
// touch what is ours), every file in it is made and read through its
// descriptor, the emulator gets names through that descriptor too, and it
// is removed, contents and all, when this object goes. It stays locked
// while its run lasts (the emulator inherits the lock), so that the next
// run can tell the folder of one that was killed and remove it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

#include "base/result.h"
#include "process/program_trust.h"
#include "system/unique_descriptor.h"

namespace vorsk::cmd {

// Whether a temporary folder (its owner, group and mode) can hold the
// private folder: sticky, or writable by the operator alone; the problem
// says why not. Pure.
Result<> temporaryFolderFits(uid_t owner, gid_t group, mode_t mode, const Operator& op);

class PrivateFolder {
public:
    struct Made;
    // In TMPDIR when it is absolute and passes the rule, else in /tmp. The
    // folders that runs of the operator's left there when they were killed
    // are removed first.
    static Made make(const Operator& op);

    PrivateFolder(PrivateFolder&&) = default;
    PrivateFolder& operator=(PrivateFolder&&) = delete;
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    ~PrivateFolder();

    // Inherited by what is started while the folder lasts.
    int descriptor() const { return folder_.get(); }
    // For the emulator, which takes names: `relative` inside the folder,
    // by its descriptor, which the emulator inherits. No name of the
    // temporary folder is looked up again, so nobody can lead it elsewhere.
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
    PrivateFolder(UniqueDescriptor temporary, std::string name, UniqueDescriptor folder);
    // The folder holding `relative`'s last part, and that part.
    std::pair<UniqueDescriptor, std::string> locate(std::string_view relative) const;

    UniqueDescriptor temporary_;  // where it was made: to remove it from
    std::string name_;            // its own name there
    UniqueDescriptor folder_;
};

struct PrivateFolder::Made {
    std::optional<PrivateFolder> folder;
    std::vector<std::string> skipped;  // why a temporary folder was passed over
};

}  // namespace vorsk::cmd
