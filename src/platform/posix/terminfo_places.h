#pragma once
// Where terminfo may read the terminal's description from. Besides the
// system's folders it looks in TERMINFO, ~/.terminfo and TERMINFO_DIRS,
// which any account that can set the environment, or owns the home folder
// (su without -), may point elsewhere: the description's keypad strings are
// written to the terminal and its key strings decide what a key is. So an
// entry there is read only when it passes the trust rule with every folder
// above it; otherwise its place is left out and the system's is used.
#include <optional>
#include <string>
#include <vector>

#include "process/trust_rule.h"

namespace vorsk {

// The three variables as terminfo is to see them; nullopt: unset.
struct TerminfoSearch {
    std::optional<std::string> terminfo;
    std::optional<std::string> home;
    std::optional<std::string> terminfoDirs;
    std::vector<std::string> skipped;  // one line for each entry left out
};

// Keeps a place only when it holds an entry for `term` that passes the
// rule; a place without one is left out too, silently, so that nothing
// added there later is read.
TerminfoSearch trustedTerminfoSearch(const std::string& term, const TerminfoSearch& asSet,
                                     const Operator& op);

}  // namespace vorsk
