#include "terminal/terminal_capabilities.h"

#include <string>

#include "base/cp437.h"

namespace vorsk {

namespace {
constexpr std::string_view kLinuxConsolePrefix = "linux";
constexpr std::string_view kTrueColourNames[] = {"truecolor", "24bit"};
constexpr int kSixteen = 16;
constexpr int kEight = 8;

struct ForcedChoice {
    std::string_view value;
    int colours;
};
constexpr ForcedChoice kForcedChoices[] = {
    {"8", kEight},          {"16", kSixteen}, {"256", kXtermColours}, {"truecolor", kTrueColour},
    {"24bit", kTrueColour},
};

// Terminal families (TERM up to its first '-' or '.') that take the xterm
// cursor colour sequences; the Linux console would print them.
constexpr std::string_view kCursorColourFamilies[] = {
    "xterm",   "rxvt", "st",    "mlterm",  "kitty", "alacritty", "foot",
    "wezterm", "vte",  "gnome", "konsole", "tmux",  "screen",    "putty",
};
// Terminal families that draw an underline cursor in their theme's text
// colour, ignoring both the cell and OSC 12.
constexpr std::string_view kThemeUnderlineFamilies[] = {"mlterm"};
// Multiplexers that drop 24-bit colours whatever the outer terminal can do.
constexpr std::string_view kNoTrueColourFamilies[] = {"screen"};
// Multiplexers: their window is not the terminal's, and what they answer
// about colours is the outer terminal's, not theirs.
constexpr std::string_view kMultiplexerFamilies[] = {"tmux", "screen"};
// Longer keypad and cursor style strings are taken as damaged: they must
// fit the bytes prebuilt for the signal handlers.
constexpr std::size_t kMaxKeypadString = 16;

std::string_view family(std::string_view term) { return term.substr(0, term.find_first_of("-.")); }

template <std::size_t N>
bool isOneOf(std::string_view name, const std::string_view (&names)[N]) {
    for (std::string_view candidate : names)
        if (name == candidate) return true;
    return false;
}

int detectedColours(const TerminalDescription& d) {
    const bool multiplexerDropsIt = isOneOf(family(d.term), kNoTrueColourFamilies);
    if (!multiplexerDropsIt && (d.terminfoTrueColour || isOneOf(d.colourTerm, kTrueColourNames)))
        return kTrueColour;
    if (d.terminfoColours >= kXtermColours) return kXtermColours;
    return d.terminfoColours >= kSixteen ? kSixteen : kEight;
}

std::string keypadString(std::string_view bytes) {
    return bytes.size() <= kMaxKeypadString ? std::string(bytes) : std::string();
}

}  // namespace

TerminalCapabilities capabilitiesFrom(const TerminalDescription& d) {
    TerminalCapabilities caps;
    caps.colours = detectedColours(d);
    bool forced = false;
    for (const ForcedChoice& choice : kForcedChoices) {
        if (d.forcedColours != choice.value) continue;
        caps.colours = choice.colours;
        forced = true;
    }
    caps.utf8 = isUtf8Codeset(d.codeset);
    caps.linuxConsole = d.term.substr(0, kLinuxConsolePrefix.size()) == kLinuxConsolePrefix;
    caps.cursorColour = !caps.linuxConsole && isOneOf(family(d.term), kCursorColourFamilies);
    // Only a terminal that parses what it does not know is asked anything.
    const bool mayAsk =
        caps.cursorColour && !d.insideMultiplexer && !isOneOf(family(d.term), kMultiplexerFamilies);
    caps.mayAsk = mayAsk;
    // Until a terminal reports that it takes the cursor shapes, the insert
    // cursor is drawn; the Linux console takes its own cursor sizes.
    caps.drawInsertCursor = !caps.linuxConsole;
    caps.askColours = mayAsk && !forced && caps.colours <= kSixteen;
    caps.underlineInThemeColour = isOneOf(family(d.term), kThemeUnderlineFamilies);
    // Keypad mode only where it can be left again.
    caps.keypadOn = keypadString(d.keypadOn);
    caps.keypadOff = keypadString(d.keypadOff);
    if (!caps.linuxConsole) caps.cursorStyleReset = keypadString(d.cursorStyleReset);
    if (caps.keypadOn.empty() || caps.keypadOff.empty()) {
        caps.keypadOn.clear();
        caps.keypadOff.clear();
    }
    return caps;
}

}  // namespace vorsk
