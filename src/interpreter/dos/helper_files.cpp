#include "interpreter/dos/helper_files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "system/linux/linux_calls.h"

namespace vorsk::cmd {

namespace {
namespace fs = std::filesystem;

// From the folder holding vorskcmd: the installed place first, then the
// folder itself (the build tree).
constexpr std::string_view kInstalledFolder = "../lib/vorskutil";
constexpr std::string_view kNoOwnFolder = "cannot find this program's folder";

bool holds(const fs::path& folder, std::string_view name) {
    struct stat info {};
    return ::fstatat(AT_FDCWD, (folder / name).c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

TrustCheck openFrom(const fs::path& folder, std::string_view name, const Operator& runner) {
    const UniqueDescriptor held = openDirectoryHandle(AT_FDCWD, folder.c_str());
    if (!held.valid()) return Problem{"cannot open " + folder.string()};
    return openTrusted(held.get(), folder.string(), name, runner, ExecuteBit::NotNeeded);
}
}  // namespace

TrustCheck openHelperFile(std::string_view name, const Operator& runner) {
    const std::string own = ownExecutablePath();
    if (own.empty()) return Problem{std::string(kNoOwnFolder)};
    const fs::path beside = fs::path(own).parent_path();
    const fs::path installed = (beside / kInstalledFolder).lexically_normal();
    if (holds(installed, name) || !holds(beside, name)) return openFrom(installed, name, runner);
    return openFrom(beside, name, runner);
}

}  // namespace vorsk::cmd
