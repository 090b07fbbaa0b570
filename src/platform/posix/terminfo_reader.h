#pragma once
// The one read of the terminal's terminfo entry: what describing the
// terminal and decoding its keys need, taken at once and the entry let go.
#include <map>
#include <string>
#include <vector>

namespace vorsk {

struct TerminfoEntry {
    int colours = -1;         // "colors"; negative when absent
    bool trueColour = false;  // RGB or Tc
    // The string capabilities asked for that the entry has, by name.
    std::map<std::string, std::string, std::less<>> strings;

    // Descriptions passed over because another account could change them:
    // one line each, for standard error once the terminal is given back.
    std::vector<std::string> skipped;

    // Null when the entry lacks it.
    const char* string(const char* name) const;
};

// The entry of TERM for the terminal on `fd` (-1: none at hand); an empty
// entry when TERM is unset or names no terminal terminfo knows. Read only
// from places that pass the trust rule (terminfo_places.h).
TerminfoEntry readTerminfo(int fd);

}  // namespace vorsk
