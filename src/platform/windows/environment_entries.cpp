/*
 * Gives the command interpreter's entry one fixed upper-case name, or appends such an entry when
 * none is found, leaving the others as they were.
 */
#include "platform/windows/environment_entries.h"

#include <string_view>

namespace vorsk {

namespace {
constexpr std::string_view kInterpreterVariable = "COMSPEC";

// Only `name` is folded, and only its ASCII letters, so `wanted` must already be upper case.
bool sameNameIgnoringCase(std::string_view name, std::string_view wanted) {
    if (name.size() != wanted.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        if (upper != wanted[i]) return false;
    }
    return true;
}
}  // namespace

std::vector<std::string> environmentEntries(std::vector<std::string> entries,
                                            const std::string& systemInterpreter) {
    bool interpreterSeen = false;
    for (std::string& entry : entries) {
        const std::size_t equals = entry.find('=', 1);  // "=C:=C:\..." names start with '='
        if (equals == std::string::npos) continue;
        if (!sameNameIgnoringCase(std::string_view(entry).substr(0, equals), kInterpreterVariable))
            continue;
        // Only the name is replaced: "ComSpec=C:\x" becomes "COMSPEC=C:\x".
        entry.replace(0, equals, kInterpreterVariable);
        interpreterSeen = true;
    }
    // An entry with an empty value still counts as seen, so nothing is appended beside it.
    if (!interpreterSeen && !systemInterpreter.empty())
        entries.push_back(std::string(kInterpreterVariable) + "=" + systemInterpreter);
    return entries;
}

}  // namespace vorsk
