#include "platform/posix/terminfo_places.h"

#include <fcntl.h>
#include <unistd.h>

#include <string_view>

#include "process/program_trust.h"
#include "system/linux/linux_calls.h"

namespace vorsk {
namespace {

enum class Found { None, Trusted, Refused };

struct Judged {
    Found found = Found::None;
    std::string skipped;
};

// The two names terminfo gives an entry's folder: its first letter, and
// that letter in hexadecimal (for file systems that fold case).
std::vector<std::string> entryFolders(const std::string& term) {
    constexpr std::string_view kDigits = "0123456789abcdef";
    const auto letter = static_cast<unsigned char>(term[0]);
    return {std::string(1, term[0]), {kDigits[letter >> 4], kDigits[letter & 15]}};
}

Judged judge(const std::string& place, const std::string& term, const Operator& op) {
    for (const std::string& letter : entryFolders(term)) {
        std::string folder = place;
        folder.append("/").append(letter);
        const UniqueDescriptor held = openDirectoryHandle(AT_FDCWD, folder.c_str());
        if (!held.valid() || ::faccessat(held.get(), term.c_str(), F_OK, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        const TrustCheck check = openTrusted(held.get(), folder, term, op, ExecuteBit::NotNeeded);
        if (check) return {Found::Trusted, {}};
        std::string skipped = "vorskutil: skipped the terminal description ";
        skipped.append(folder).append("/").append(term).append(": ").append(check.problem());
        return {Found::Refused, skipped.append("; the system's was used")};
    }
    return {};
}

// One place: kept as it is when its entry is trusted.
std::optional<std::string> kept(const std::optional<std::string>& place, const std::string& term,
                                const Operator& op, std::vector<std::string>& skipped) {
    if (!place || place->empty()) return place;
    const Judged judged = judge(*place, term, op);
    if (judged.found == Found::Refused) skipped.push_back(judged.skipped);
    return judged.found == Found::Trusted ? place : std::nullopt;
}

// TERMINFO_DIRS, entry by entry; an empty entry stands for the system's
// folders and stays.
std::optional<std::string> keptList(const std::string& list, const std::string& term,
                                    const Operator& op, std::vector<std::string>& skipped) {
    std::string result;
    bool any = false;
    std::size_t start = 0;
    for (;;) {
        const std::size_t colon = list.find(':', start);
        const std::string entry = list.substr(start, colon - start);
        const bool keep = entry.empty() || kept(entry, term, op, skipped);
        if (keep) {
            if (any) result += ':';
            result += entry;
            any = true;
        }
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    return any ? std::optional(result) : std::nullopt;
}

}  // namespace

TerminfoSearch trustedTerminfoSearch(const std::string& term, const TerminfoSearch& asSet,
                                     const Operator& op) {
    TerminfoSearch search;
    // terminfo takes no name with a slash, nor an empty one: nothing to read.
    if (term.empty() || term.find('/') != std::string::npos) return search;
    search.terminfo = kept(asSet.terminfo, term, op, search.skipped);
    if (asSet.home) {
        const std::optional<std::string> own =
            kept(*asSet.home + "/.terminfo", term, op, search.skipped);
        if (own) search.home = asSet.home;
    }
    if (asSet.terminfoDirs)
        search.terminfoDirs = keptList(*asSet.terminfoDirs, term, op, search.skipped);
    return search;
}

}  // namespace vorsk
