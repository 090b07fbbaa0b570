#include <gtest/gtest.h>

#include <string>

#include "base/screen_handover.h"

namespace vorsk {
namespace {

TextScreen sampleScreen() {
    TextScreen screen;
    screen.cells[0] = {'L', 0x1E};
    screen.cells[kTextCells - 1] = {0xDB, 0xCF};
    screen.cells[81] = {0x00, 0x00};
    screen.row = 24;
    screen.column = 79;
    return screen;
}

TEST(ScreenHandover, ComesBackAsItWasHanded) {
    const TextScreen screen = sampleScreen();
    const std::string text = encodeHandedScreen(screen);
    EXPECT_TRUE(text.starts_with("24,79:4c1e2007"));
    EXPECT_EQ(decodeHandedScreen(text), screen);
}

TEST(ScreenHandover, RefusesWhatItDidNotMake) {
    const std::string good = encodeHandedScreen(sampleScreen());
    const std::string cells = good.substr(good.find(':') + 1);
    for (const std::string& bad : {
             std::string(),
             "25,0:" + cells,                          // row off the screen
             "0,80:" + cells,                          // column off the screen
             "-1,0:" + cells,                          // negative
             "0;0:" + cells,                           // wrong separator
             "0,0:" + cells.substr(1),                 // a digit short
             "0,0:" + cells + "00",                    // a cell too many
             "0,0:x" + cells.substr(1),                // not a hexadecimal digit
             "0,0:" + std::string(cells.size(), 'F'),  // capitals are not what it writes
         }) {
        EXPECT_EQ(decodeHandedScreen(bad), std::nullopt) << bad.substr(0, 12);
    }
}

}  // namespace
}  // namespace vorsk
