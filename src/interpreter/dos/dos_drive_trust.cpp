#include "interpreter/dos/dos_drive_trust.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <optional>

#include "base/message.h"
#include "interpreter/directory_listing.h"
#include "process/path_walk.h"
#include "system/unique_descriptor.h"

namespace vorsk::cmd {
namespace {

// A DOS path has at most 64 characters, and each folder takes at least two
// of them ("A\"): DOS reaches no deeper.
constexpr int kDeepestDosFolder = 32;

constexpr std::string_view kRefused = "{}, {}";
constexpr std::string_view kNotReadable = "{}, not readable";

Problem refused(const std::string& shown, const Verdict& verdict) {
    return Problem{message(kRefused, {shown, verdictText(verdict)})};
}

Result<> trustedBelow(int folder, const std::string& shown, const Operator& op, int depth) {
    const auto names = listDirectory(folder);
    if (!names) return Problem{message(kNotReadable, {shown})};
    for (const std::string& name : *names) {
        const std::string entryShown = joinedName(shown, name);
        // Held without following a link, so that what is judged is the entry itself.
        const UniqueDescriptor entry(
            ::openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        struct stat info {};
        if (!entry.valid() || ::fstat(entry.get(), &info) != 0)
            return Problem{message(kNotReadable, {entryShown})};
        const bool isFolder = S_ISDIR(info.st_mode);
        // A link's own mode and list mean nothing; its owner does.
        const std::optional<EntryFacts> facts =
            S_ISLNK(info.st_mode)
                ? std::optional<EntryFacts>(EntryFacts{info.st_uid, info.st_gid, info.st_mode, {}})
                : entryFacts(entry.get());
        if (!facts) return Problem{message(kNotReadable, {entryShown})};
        if (const Verdict v = entryVerdict(*facts, op, isFolder ? Place::Directory : Place::File);
            v.distrust != Distrust::None)
            return refused(entryShown, v);
        if (!isFolder || depth >= kDeepestDosFolder) continue;
        if (Result<> below = trustedBelow(entry.get(), entryShown, op, depth + 1); !below)
            return below;
    }
    return {};
}

}  // namespace

Result<> trustedDrive(int folder, const std::string& shown, const Operator& op) {
    return trustedBelow(folder, shown, op, 1);
}

}  // namespace vorsk::cmd
