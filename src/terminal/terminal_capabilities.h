#pragma once
// What a terminal can show, from what describes it: its name, its terminfo
// entry's answers, the environment's colour variables and the locale's
// character set. Pure.
#include <string_view>

#include "terminal/terminal_writer.h"

namespace vorsk {

// The variable that forces a colour choice: 8, 16, 256 or truecolor.
inline constexpr std::string_view kColoursVariable = "VORSKUTIL_COLORS";

// What decides the capabilities: the environment (the locale must already be
// set for the codeset) and the terminal's terminfo entry.
struct TerminalDescription {
    std::string_view term;              // TERM
    std::string_view colourTerm;        // COLORTERM
    std::string_view forcedColours;     // kColoursVariable
    std::string_view codeset;           // the locale's character set
    int terminfoColours = -1;           // terminfo's "colors"; negative when absent
    bool terminfoTrueColour = false;    // terminfo's RGB or Tc
    std::string_view keypadOn;          // terminfo's smkx
    std::string_view keypadOff;         // terminfo's rmkx
    std::string_view cursorStyleReset;  // terminfo's Se
    bool insideMultiplexer = false;     // TMUX or STY set
};

TerminalCapabilities capabilitiesFrom(const TerminalDescription& description);

}  // namespace vorsk
