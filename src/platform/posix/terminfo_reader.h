#pragma once
// The one read of the terminal's terminfo entry: what describing the
// terminal and decoding its keys need, taken at once and the entry let go.
#include <map>
#include <string>

namespace vorsk {

struct TerminfoEntry {
    int colours = -1;         // "colors"; negative when absent
    bool trueColour = false;  // RGB or Tc
    // The string capabilities asked for that the entry has, by name.
    std::map<std::string, std::string, std::less<>> strings;

    // Null when the entry lacks it.
    const char* string(const char* name) const;
};

// The entry of TERM for the terminal on `fd` (-1: none at hand); an empty
// entry when TERM is unset or names no terminal terminfo knows.
TerminfoEntry readTerminfo(int fd);

}  // namespace vorsk
