#include "interpreter/dos_names.h"

#include <algorithm>
#include <array>

namespace vorsk::cmd {
namespace {

char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool sameLetter(char a, char b) { return upperAscii(a) == upperAscii(b); }

// Classic single-backtrack matcher: linear in practice, never exponential.
bool matchesPlain(std::string_view name, std::string_view pattern) {
    std::size_t n = 0;
    std::size_t p = 0;
    std::size_t starAt = std::string_view::npos;
    std::size_t resumeAt = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starAt = p++;
            resumeAt = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || sameLetter(pattern[p], name[n]))) {
            ++p;
            ++n;
        } else if (starAt != std::string_view::npos) {
            p = starAt + 1;
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

constexpr std::array<std::string_view, 12> kDosDevices = {
    "CON", "NUL", "AUX", "PRN", "LPT1", "LPT2", "LPT3", "COM1", "COM2", "COM3", "COM4", "CLOCK$",
};

bool onlyWildcards(std::string_view part) {
    return !part.empty() && part.find_first_not_of("*?") == std::string_view::npos;
}

}  // namespace

std::string upperCase(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), upperAscii);
    return result;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), sameLetter);
}

bool hasWildcards(std::string_view pattern) {
    return pattern.find_first_of("*?") != std::string_view::npos;
}

bool matchesWildcard(std::string_view name, std::string_view pattern) {
    if (name.starts_with('.') && hasWildcards(pattern)) return false;
    if (matchesPlain(name, pattern)) return true;
    const bool noDot = name.find('.') == std::string_view::npos;
    const bool noExtension =
        pattern.size() >= 2 && pattern.ends_with('.') && !pattern.ends_with("..");
    if (noExtension) return noDot && matchesPlain(name, pattern.substr(0, pattern.size() - 1));
    const bool anyExtension = pattern.size() >= 2 && pattern.ends_with(".*");
    return anyExtension && noDot && matchesPlain(name, pattern.substr(0, pattern.size() - 2));
}

bool namesWholeDirectory(std::string_view leaf) {
    if (leaf.empty() || leaf == ".") return true;
    const std::size_t dot = leaf.find('.');
    if (dot == std::string_view::npos) return onlyWildcards(leaf);
    const std::string_view name = leaf.substr(0, dot);
    return (name.empty() || onlyWildcards(name)) && onlyWildcards(leaf.substr(dot + 1));
}

std::string patternOf(std::string_view leaf) {
    if (leaf.empty() || leaf == ".") return "*";
    if (leaf.starts_with('.') && hasWildcards(leaf)) return "*" + std::string(leaf);
    return std::string(leaf);
}

Device deviceOf(std::string_view name) {
    std::string_view leaf = name.substr(name.rfind('/') + 1);
    if (leaf.ends_with(':')) leaf.remove_suffix(1);
    const std::string base = upperCase(leaf.substr(0, leaf.find('.')));
    if (base == "NUL") return Device::Null;
    if (base == "CON") return Device::Console;
    if (base == "AUX" || base == "PRN") return Device::Other;
    const bool numbered = base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT"));
    return numbered && base[3] >= '1' && base[3] <= '9' ? Device::Other : Device::None;
}

bool isDosDeviceName(std::string_view fileName) {
    const std::string base = upperCase(fileName.substr(0, fileName.find('.')));
    return std::find(kDosDevices.begin(), kDosDevices.end(), base) != kDosDevices.end();
}

bool isNulDevice(std::string_view name) { return deviceOf(name) == Device::Null; }

NameParts splitName(std::string_view name) {
    const std::size_t slash = name.rfind('/');
    if (slash == std::string_view::npos) return {"", std::string(name)};
    const std::string_view directory = slash == 0 ? name.substr(0, 1) : name.substr(0, slash);
    return {std::string(directory), std::string(name.substr(slash + 1))};
}

}  // namespace vorsk::cmd
