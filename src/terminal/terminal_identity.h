#pragma once
// What may be asked of a terminal, from who it says it is: its answer to the
// secondary device attributes (CSI > c), "type ; version ; option". Nothing
// beyond what every terminal parses is asked of one that has not said.
#include <string_view>

namespace vorsk {

struct TerminalLicence {
    // Grows its window when asked (CSI 8 ; rows ; columns t) and takes it
    // back whole; others crash on the next resize or keep a row out of view.
    bool mayGrow = false;
    // Parses string queries (DCS) it does not know instead of printing them.
    bool takesStringQueries = false;
};

// The licence of the terminal that answered with `parameters` (the bytes
// between "CSI >" and "c").
TerminalLicence licenceFromIdentity(std::string_view parameters);

}  // namespace vorsk
