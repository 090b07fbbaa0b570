#include "platform/posix/terminal_description.h"

#include <gtest/gtest.h>

#include <string>

#include "support/scoped_variable.h"

namespace vorsk {
namespace {

using testing::ScopedVariable;

// The installed terminfo entries, as the program reads them.
TEST(TerminalCapabilities, ReadFromTheTerminfoEntry) {
    struct Case {
        const char* term;
        const char* colourTerm;
        int colours;
        const char* keypadOn;
    };
    const Case cases[] = {
        {"xterm-256color", nullptr, kXtermColours, "\x1b[?1h\x1b="},
        {"xterm-direct", nullptr, kTrueColour, "\x1b[?1h\x1b="},  // its RGB flag
        {"screen-256color", "truecolor", kXtermColours, "\x1b[?1h\x1b="},
        {"linux", nullptr, 8, ""},
        {"no-such-terminal", nullptr, 8, ""},
    };
    ScopedVariable forced(kColoursVariable.data(), nullptr);
    ScopedVariable tmux("TMUX", nullptr);
    ScopedVariable screen("STY", nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.term);
        ScopedVariable term("TERM", c.term);
        ScopedVariable colourTerm("COLORTERM", c.colourTerm);
        const TerminalCapabilities caps = capabilitiesFromTerminfo(readTerminfo(-1));
        EXPECT_EQ(caps.colours, c.colours);
        EXPECT_EQ(caps.keypadOn, c.keypadOn);
        EXPECT_EQ(caps.keypadOff.empty(), caps.keypadOn.empty());
    }
}

TEST(TerminalCapabilities, TheMultiplexersOwnVariablesCount) {
    ScopedVariable forced(kColoursVariable.data(), nullptr);
    ScopedVariable term("TERM", "xterm");
    for (const char* name : {"TMUX", "STY"}) {
        SCOPED_TRACE(name);
        ScopedVariable other(name[0] == 'T' ? "STY" : "TMUX", nullptr);
        {
            ScopedVariable inside(name, "/tmp/tmux-0/default,1,0");
            EXPECT_FALSE(capabilitiesFromTerminfo(readTerminfo(-1)).mayAsk);
        }
        ScopedVariable outside(name, nullptr);
        EXPECT_TRUE(capabilitiesFromTerminfo(readTerminfo(-1)).mayAsk);
    }
}

}  // namespace
}  // namespace vorsk
