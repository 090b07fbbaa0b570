#include "operations/game_directory.h"

#include <cstdlib>

#include "base/cp437.h"
#include "core/platform.h"

namespace vorsk {

namespace {
constexpr char kHome = '~';
constexpr char kSeparator = '/';
constexpr std::uint8_t kFirstNonAscii = 0x80;

std::string toUtf8(std::string_view codes) {
    std::string text;
    for (char c : codes) {
        const auto code = static_cast<std::uint8_t>(c);
        if (code < kFirstNonAscii)
            text.push_back(c);
        else
            text.append(cp437ToUtf8(code));
    }
    return text;
}
}  // namespace

std::optional<std::string> gameDirectoryPath(const LineAnswer& answer, const char* home,
                                             bool typedAsUtf8) {
    if (answer.lossy) return std::nullopt;
    std::string path = typedAsUtf8 ? toUtf8(answer.text) : answer.text;
    const bool fromHome =
        !path.empty() && path[0] == kHome && (path.size() == 1 || path[1] == kSeparator);
    if (!fromHome) return path;
    if (home == nullptr || *home == '\0') return std::nullopt;
    return std::string(home) + path.substr(1);
}

bool makeGameDirectoryCurrent(const LineAnswer& answer, bool typedOnTerminal,
                              std::string& refusal) {
    const std::optional<std::string> path =
        gameDirectoryPath(answer, std::getenv("HOME"), typedOnTerminal && localeIsUtf8());
    return path && !path->empty() && changeDirectory(*path, &refusal);
}

}  // namespace vorsk
