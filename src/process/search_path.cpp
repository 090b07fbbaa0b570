/*
 * Cuts the value at each colon and keeps the parts that are not empty: "/bin::/usr/bin:" gives
 * "/bin" and "/usr/bin". Relative entries are kept, so callers must filter them.
 */
#include "process/search_path.h"

namespace vorsk {

std::vector<std::string> searchPathEntries(std::string_view searchPath) {
    std::vector<std::string> entries;
    while (!searchPath.empty()) {
        const std::size_t colon = searchPath.find(':');
        const std::string_view entry = searchPath.substr(0, colon);
        if (!entry.empty()) entries.emplace_back(entry);
        searchPath =
            colon == std::string_view::npos ? std::string_view() : searchPath.substr(colon + 1);
    }
    return entries;
}

}  // namespace vorsk
