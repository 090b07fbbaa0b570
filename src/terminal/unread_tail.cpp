#include "terminal/unread_tail.h"

#include <optional>
#include <string>

namespace vorsk {

namespace {
// The terminal turns a typed Enter into a line feed.
bool sameKey(char left, char typed) { return left == typed || (left == '\n' && typed == '\r'); }

struct Position {
    std::size_t chunk;
    std::size_t offset;  // within the chunk
};

// Where the unread part of `passed` starts, or nothing when `left` does not
// match it. A typed byte that left nothing (an erase key, the byte it took
// out) is skipped.
std::optional<Position> tailStart(const std::vector<TypedBytes>& passed, std::string_view left) {
    std::size_t unmatched = left.size();
    for (std::size_t chunk = passed.size(); chunk-- > 0;) {
        const std::string& bytes = passed[chunk].bytes;
        for (std::size_t offset = bytes.size(); offset-- > 0;) {
            if (unmatched == 0) return Position{chunk, offset + 1};
            if (sameKey(left[unmatched - 1], bytes[offset])) --unmatched;
        }
        if (unmatched == 0) return Position{chunk, 0};
    }
    return std::nullopt;
}
}  // namespace

std::vector<TypedBytes> unreadTail(const std::vector<TypedBytes>& passed, std::string_view left) {
    if (left.empty()) return {};
    const std::optional<Position> start = tailStart(passed, left);
    if (!start) {
        const MonoTime at = passed.empty() ? MonoTime{} : passed.back().at;
        return {TypedBytes{std::string(left), at}};
    }
    std::vector<TypedBytes> tail;
    for (std::size_t chunk = start->chunk; chunk < passed.size(); ++chunk) {
        const std::size_t from = chunk == start->chunk ? start->offset : 0;
        if (from < passed[chunk].bytes.size())
            tail.push_back({passed[chunk].bytes.substr(from), passed[chunk].at});
    }
    return tail;
}

}  // namespace vorsk
