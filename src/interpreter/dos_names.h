#pragma once
// DOS-style file names on a POSIX file system: case-blind comparison,
// * and ? wildcards, and the NUL device. Pure.
#include <string>
#include <string_view>

namespace vorsk::cmd {

// Only a-z change; other bytes (including those above 127) stay as they are.
std::string upperCase(std::string_view text);
bool equalsIgnoreCase(std::string_view a, std::string_view b);

bool hasWildcards(std::string_view pattern);

// * matches any run of characters, ? exactly one, letters in either case.
// A pattern ending in ".*" also matches a name without a dot, so *.* means
// every file. Names starting with a dot are hidden: only a pattern that
// itself starts with a dot matches them.
bool matchesWildcard(std::string_view name, std::string_view pattern);

// NUL or NUL: in any case, also as the last part of a path: the null device.
bool isNulDevice(std::string_view name);

struct NameParts {
    std::string directory;  // empty: the current directory
    std::string leaf;       // empty when the name ends in a slash
};

// Splits at the last slash; "/x" keeps "/" as its directory.
NameParts splitName(std::string_view name);

}  // namespace vorsk::cmd
