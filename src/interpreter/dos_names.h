#pragma once
// DOS-style file names on a POSIX file system: case-blind comparison,
// * and ? wildcards, and the device names. Pure.
#include <string>
#include <string_view>

namespace vorsk::cmd {

// Only a-z change; other bytes (including those above 127) stay as they are.
std::string upperCase(std::string_view text);
bool equalsIgnoreCase(std::string_view a, std::string_view b);

bool hasWildcards(std::string_view pattern);

// * matches any run of characters, ? exactly one, letters in either case.
// A trailing ".*" also matches no extension at all, and a trailing "." asks
// for none: *.* means every file, *. the files without an extension. A name
// starting with a dot is none that DOS could have: no wildcard matches it,
// only its own name does.
bool matchesWildcard(std::string_view name, std::string_view pattern);

// A last part that may take every file of its directory, so that DEL asks
// first: empty (a path ending in a slash), "." or a pattern whose name is
// empty or wildcards only and whose extension, when it has a dot, is
// wildcards only (*, *.*, .*, *?, ????????.???).
bool namesWholeDirectory(std::string_view leaf);

// The pattern a last part stands for: every file for an empty one or ".",
// and an empty name before wildcards is any name, as DOS reads ".*" as "*.*".
std::string patternOf(std::string_view leaf);

enum class Device {
    None,     // an ordinary name
    Null,     // NUL: the null device
    Console,  // CON: the terminal
    Other,    // AUX, PRN, COM1-COM9, LPT1-LPT9: no such port on this host
};

// The device a name stands for: the last part of a path whose name before
// its first dot is a device name, in any case, with or without an extension
// and one trailing colon (NUL, nul.txt, Con:, sub/LPT1.DAT).
Device deviceOf(std::string_view name);

// A name DOS itself keeps for a device (CON, NUL, AUX, PRN, LPT1-LPT3,
// COM1-COM4, CLOCK$), in any case and with any extension: under DOS it
// names that device, never a file, so no program of that name can run.
bool isDosDeviceName(std::string_view fileName);

// NUL in any of the forms above: the null device.
bool isNulDevice(std::string_view name);

struct NameParts {
    std::string directory;  // empty: the current directory
    std::string leaf;       // empty when the name ends in a slash
};

// Splits at the last slash; "/x" keeps "/" as its directory.
NameParts splitName(std::string_view name);

}  // namespace vorsk::cmd
