#include "terminal/terminal_capabilities.h"

#include <gtest/gtest.h>

namespace vorsk {
namespace {

TEST(TerminalCapabilities, ColoursFromTerminfoTheEnvironmentAndTheForcedChoice) {
    struct Case {
        const char* term;
        const char* colourTerm;
        const char* forced;
        int terminfoColours;
        bool terminfoTrueColour;
        int colours;
    };
    const Case cases[] = {
        {"xterm-256color", "", "", 256, false, kXtermColours},
        {"xterm-16color", "", "", 16, false, 16},
        {"xterm-88color", "", "", 88, false, 16},
        {"xterm", "", "", 8, false, 8},
        {"vt100", "", "", -1, false, 8},
        // COLORTERM speaks for the terminal when terminfo does not.
        {"xterm-256color", "truecolor", "", 256, false, kTrueColour},
        {"xterm", "24bit", "", 8, false, kTrueColour},
        {"xterm-256color", "yes", "", 256, false, kXtermColours},
        // terminfo's RGB or Tc.
        {"xterm-direct", "", "", 16777216, true, kTrueColour},
        {"xterm-kitty", "", "", 256, true, kTrueColour},
        // screen drops 24-bit colours, whatever the outer terminal said.
        {"screen", "truecolor", "", 8, false, 8},
        {"screen-256color", "truecolor", "", 256, false, kXtermColours},
        {"screen.xterm-256color", "24bit", "", 256, true, kXtermColours},
        {"tmux-256color", "truecolor", "", 256, false, kTrueColour},
        // The forced choice wins; anything else there is not a choice.
        {"xterm-256color", "truecolor", "16", 256, false, 16},
        {"xterm-direct", "", "256", 16777216, true, kXtermColours},
        {"screen-256color", "", "truecolor", 256, false, kTrueColour},
        {"vt100", "", "24bit", -1, false, kTrueColour},
        {"xterm-256color", "", "8", 256, false, 8},
        {"xterm-256color", "", "lots", 256, false, kXtermColours},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.term) + " COLORTERM=" + c.colourTerm + " forced=" + c.forced);
        TerminalDescription d;
        d.term = c.term;
        d.colourTerm = c.colourTerm;
        d.forcedColours = c.forced;
        d.codeset = "UTF-8";
        d.terminfoColours = c.terminfoColours;
        d.terminfoTrueColour = c.terminfoTrueColour;
        EXPECT_EQ(capabilitiesFrom(d).colours, c.colours);
    }
}

TEST(TerminalCapabilities, GlyphsConsoleAndCursorColourFromTheNames) {
    struct Case {
        const char* term;
        const char* codeset;
        bool utf8;
        bool linuxConsole;
        bool cursorColour;
        bool underlineInThemeColour = false;
    };
    const Case cases[] = {
        {"xterm-256color", "UTF-8", true, false, true},
        {"st-256color", "utf8", true, false, true},
        {"rxvt-unicode-256color", "UTF-8", true, false, true},
        {"mlterm", "UTF-8", true, false, true, true},
        {"mlterm-256color", "UTF-8", true, false, true, true},
        {"screen.xterm-256color", "UTF-8", true, false, true},
        {"tmux-256color", "UTF-8", true, false, true},
        {"xterm-linux", "UTF-8", true, false, true},
        {"xterm-kitty", "UTF-8", true, false, true},
        {"vte-256color", "UTF-8", true, false, true},
        {"vt100", "ANSI_X3.4-1968", false, false, false},
        {"dumb", "UTF-8", true, false, false},
        {"", "UTF-8", true, false, false},
        {"linux", "UTF-8", true, true, false},
        {"linux-16color", "ISO-8859-1", false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.term) + " " + c.codeset);
        TerminalDescription d;
        d.term = c.term;
        d.codeset = c.codeset;
        const TerminalCapabilities caps = capabilitiesFrom(d);
        EXPECT_EQ(caps.utf8, c.utf8);
        EXPECT_EQ(caps.linuxConsole, c.linuxConsole);
        EXPECT_EQ(caps.cursorColour, c.cursorColour);
        EXPECT_EQ(caps.underlineInThemeColour, c.underlineInThemeColour);
    }
}

TEST(TerminalCapabilities, KeypadModeOnlyWhereItCanBeLeftAgain) {
    struct Case {
        const char* name;
        std::string on, off;
        std::string wantOn, wantOff;
    };
    const std::string overLong = "\x1b[?1h" + std::string(20, '\x1b');
    const Case cases[] = {
        {"xterm's", "\x1b[?1h\x1b=", "\x1b[?1l\x1b>", "\x1b[?1h\x1b=", "\x1b[?1l\x1b>"},
        {"none", "", "", "", ""},
        {"on without off", "\x1b=", "", "", ""},
        {"off without on", "", "\x1b>", "", ""},
        {"an over-long string", overLong, "\x1b>", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TerminalDescription d;
        d.term = "xterm";
        d.keypadOn = c.on;
        d.keypadOff = c.off;
        const TerminalCapabilities caps = capabilitiesFrom(d);
        EXPECT_EQ(caps.keypadOn, c.wantOn);
        EXPECT_EQ(caps.keypadOff, c.wantOff);
    }
}

// terminfo's Se gives the cursor style back where the terminal does not
// report its own; the Linux console has its own cursor sizes.
TEST(TerminalCapabilities, CursorStyleGivenBackAsTerminfoSays) {
    struct Case {
        const char* term;
        std::string se;
        std::string want;
    };
    const Case cases[] = {
        {"xterm", "\x1b[2 q", "\x1b[2 q"},
        {"rxvt-unicode", "", ""},
        {"linux", "\x1b[2 q", ""},
        {"xterm", std::string(20, '\x1b'), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.term);
        TerminalDescription d;
        d.term = c.term;
        d.cursorStyleReset = c.se;
        EXPECT_EQ(capabilitiesFrom(d).cursorStyleReset, c.want);
    }
}

// Only a terminal of its own window, that parses what it does not know, is
// asked to grow; of those, only one that terminfo gives 8 or 16 colours and
// the forced choice leaves alone is asked about its colours.
TEST(TerminalCapabilities, WhichTerminalsAreAskedToGrowAndAboutColours) {
    struct Case {
        const char* term;
        int terminfoColours;
        const char* forced;
        bool insideMultiplexer;
        bool mayAsk;
        bool askColours;
    };
    const Case cases[] = {
        {"xterm", 8, "", false, true, true},
        {"putty", 8, "", false, true, true},
        {"xterm-16color", 16, "", false, true, true},
        {"xterm-256color", 256, "", false, true, false},
        {"xterm", 8, "8", false, true, false},
        {"xterm", 8, "16", false, true, false},
        {"xterm", 8, "lots", false, true, true},  // not a choice
        {"xterm", 8, "", true, false, false},     // TERM kept inside tmux
        {"screen", 8, "", false, false, false},
        {"tmux-256color", 256, "", false, false, false},
        {"linux", 8, "", false, false, false},
        {"vt100", -1, "", false, false, false},
        {"dumb", -1, "", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.term) + " forced=" + c.forced +
                     (c.insideMultiplexer ? " inside a multiplexer" : ""));
        TerminalDescription d;
        d.term = c.term;
        d.terminfoColours = c.terminfoColours;
        d.forcedColours = c.forced;
        d.insideMultiplexer = c.insideMultiplexer;
        const TerminalCapabilities caps = capabilitiesFrom(d);
        EXPECT_EQ(caps.mayAsk, c.mayAsk);
        EXPECT_EQ(caps.askColours, c.askColours);
    }
}

}  // namespace
}  // namespace vorsk
