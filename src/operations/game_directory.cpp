#include "operations/game_directory.h"

#include <cstdlib>

#include "base/cp437.h"
#include "core/platform.h"

namespace vorsk {

namespace {
constexpr char kHome = '~';
constexpr char kSeparator = '/';
constexpr char32_t kFirstNonAscii = 0x80;

// The host's name for the typed text: code page characters as UTF-8 where
// they were typed so (bytes as they came otherwise), characters the code
// page lacks as typed. Text that made no character names nothing: never a
// shorter name; nor does half of a character that came in two halves.
std::optional<std::string> hostName(TypedTextView typed, bool typedAsUtf8) {
    std::string name;
    for (char32_t c : typed) {
        const bool half = beyondCodePoint(c) >= 0xD800 && beyondCodePoint(c) <= 0xDFFF;
        if (c == kUnkept || (!isCodePageCode(c) && half)) return std::nullopt;
        if (!isCodePageCode(c))
            name += utf8Of(beyondCodePoint(c));
        else if (c < kFirstNonAscii || !typedAsUtf8)
            name.push_back(static_cast<char>(c));
        else
            name.append(cp437ToUtf8(static_cast<std::uint8_t>(c)));
    }
    return name;
}
}  // namespace

std::optional<std::string> gameDirectoryPath(TypedTextView answer, const char* home,
                                             bool typedAsUtf8) {
    const std::optional<std::string> name = hostName(answer, typedAsUtf8);
    if (!name) return std::nullopt;
    const std::string& path = *name;
    const bool fromHome =
        !path.empty() && path[0] == kHome && (path.size() == 1 || path[1] == kSeparator);
    if (!fromHome) return path;
    if (home == nullptr || *home == '\0') return std::nullopt;
    return std::string(home) + path.substr(1);
}

bool makeGameDirectoryCurrent(TypedTextView answer, bool typedOnTerminal, std::string& refusal) {
    const std::optional<std::string> path =
        gameDirectoryPath(answer, std::getenv("HOME"), typedOnTerminal && localeIsUtf8());
    return path && !path->empty() && changeDirectory(*path, &refusal);
}

}  // namespace vorsk
