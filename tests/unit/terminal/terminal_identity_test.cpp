#include "terminal/terminal_identity.h"

#include <gtest/gtest.h>

namespace vorsk {
namespace {

// The answers real terminals give to CSI > c, and what each may be asked.
TEST(TerminalIdentity, LicenceFromTheSecondaryDeviceAttributes) {
    struct Case {
        const char* terminal;
        const char* parameters;
        bool mayGrow;
        bool takesStringQueries;
    };
    const Case cases[] = {
        {"VTE", "65;7006;1", true, true},
        {"xterm", "41;379;0", true, true},
        {"mlterm", "24;279;0", true, true},
        {"rxvt-unicode", "85;95;0", true, false},
        {"kitty", "1;4000;26", false, true},
        {"PuTTY: crashes on the next resize, prints unknown strings", "0;136;0", false, false},
        {"konsole: keeps a row out of view", "1;115;0", false, false},
        {"alacritty", "0;1700;1", false, false},
        {"tmux", "84;0;0", false, false},
        {"type alone", "65", false, false},
        {"not numbers", "6x;7006;1", false, false},
        {"empty", "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.terminal);
        const TerminalLicence licence = licenceFromIdentity(c.parameters);
        EXPECT_EQ(licence.mayGrow, c.mayGrow);
        EXPECT_EQ(licence.takesStringQueries, c.takesStringQueries);
    }
}

}  // namespace
}  // namespace vorsk
