#include "terminal/terminal_identity.h"

#include <charconv>
#include <optional>

namespace vorsk {

namespace {
struct KnownTerminal {
    int type;
    std::optional<int> version;  // none: any version
    TerminalLicence licence;
};

// The terminal types (and, where a type is shared, versions) that were seen
// to grow whole and to parse unknown strings. Any other type, the shared
// ones of PuTTY (0) and konsole (1) among them, is asked nothing more.
constexpr KnownTerminal kKnownTerminals[] = {
    {65, std::nullopt, {true, true}},   // VTE
    {41, std::nullopt, {true, true}},   // xterm as a VT420, its default
    {24, std::nullopt, {true, true}},   // mlterm
    {85, std::nullopt, {true, false}},  // rxvt-unicode: answers no string query
    {1, 4000, {false, true}},           // kitty: keeps its size
};

std::optional<int> number(std::string_view text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end) return std::nullopt;
    return value;
}
}  // namespace

TerminalLicence licenceFromIdentity(std::string_view parameters) {
    const std::size_t first = parameters.find(';');
    if (first == std::string_view::npos) return {};
    const std::string_view rest = parameters.substr(first + 1);
    const std::optional<int> type = number(parameters.substr(0, first));
    const std::optional<int> version = number(rest.substr(0, rest.find(';')));
    if (!type || !version) return {};
    for (const KnownTerminal& known : kKnownTerminals)
        if (known.type == *type && (!known.version || known.version == *version))
            return known.licence;
    return {};
}

}  // namespace vorsk
