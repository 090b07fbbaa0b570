#include "platform/posix/terminal_capabilities.h"

#include <gtest/gtest.h>

namespace vorsk {
namespace {

TEST(TerminalCapabilities, FromTheEnvironment) {
    struct Case {
        const char* term;
        const char* colourTerm;
        const char* codeset;
        int terminfoColours;
        int colours;
        bool utf8;
        bool linuxConsole;
    };
    const Case cases[] = {
        {"xterm-256color", "", "UTF-8", 256, 16, true, false},
        {"xterm-16color", "", "UTF-8", 16, 16, true, false},
        {"screen", "", "UTF-8", 8, 8, true, false},
        {"vt100", "", "ANSI_X3.4-1968", -1, 8, false, false},
        {"xterm-256color", "truecolor", "UTF-8", 256, kTrueColour, true, false},
        {"xterm-256color", "24bit", "UTF-8", 256, kTrueColour, true, false},
        {"xterm-256color", "yes", "UTF-8", 256, 16, true, false},
        {"linux", "", "UTF-8", 8, 8, true, true},
        {"linux-16color", "", "ISO-8859-1", 16, 16, false, true},
        {"xterm-linux", "", "UTF-8", 8, 8, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.term) + " " + c.colourTerm + " " + c.codeset);
        const TerminalCapabilities caps =
            capabilitiesFrom(c.term, c.colourTerm, c.codeset, c.terminfoColours);
        EXPECT_EQ(caps.colours, c.colours);
        EXPECT_EQ(caps.utf8, c.utf8);
        EXPECT_EQ(caps.linuxConsole, c.linuxConsole);
    }
}

}  // namespace
}  // namespace vorsk
