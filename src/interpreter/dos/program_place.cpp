#include "interpreter/dos/program_place.h"

#include <sys/stat.h>

#include <vector>

#include "interpreter/directory_listing.h"
#include "interpreter/dos/dos_rules.h"
#include "interpreter/dos_names.h"

namespace vorsk::cmd {
namespace {

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

std::optional<std::string> nameOnGameDrive(int directory, std::string_view name, int file) {
    struct stat checked {};
    if (!isDosName(name) || ::fstat(file, &checked) != 0) return std::nullopt;
    const auto entries = listDirectory(directory);
    if (!entries) return std::nullopt;
    // The emulator looks the name up without regard to case: every entry it
    // could take (links followed, as it follows them) must be the checked
    // file, and one of them must be there.
    bool held = false;
    for (const std::string& entry : *entries) {
        if (!equalsIgnoreCase(entry, name)) continue;
        struct stat found {};
        if (::fstatat(directory, entry.c_str(), &found, 0) != 0 || !sameFile(found, checked))
            return std::nullopt;
        held = true;
    }
    if (!held) return std::nullopt;
    return upperCase(name);
}

}  // namespace vorsk::cmd
