#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "base/screen_handover.h"

namespace vorsk {
namespace {

constexpr std::uint8_t kPlain = 0x07;
constexpr std::uint8_t kBanner = 0x4C;
// The cursor and four letters a cell: what the hexadecimal form took.
constexpr std::size_t kHexadecimalSize = std::string_view("24,79:").size() + 4 * kCells;

void put(TextScreen& screen, int row, int column, std::string_view text, std::uint8_t attribute) {
    std::size_t cell = static_cast<std::size_t>(row * kColumns + column);
    for (const char c : text) screen.cells[cell++] = {static_cast<std::uint8_t>(c), attribute};
}

TextScreen withCursor(TextScreen screen, int row, int column) {
    screen.row = row;
    screen.column = column;
    return screen;
}

// What the option screen shows: a banner row, a countdown and six entries.
TextScreen optionLikeScreen() {
    TextScreen screen;
    put(screen, 0, 0, std::string(17, ' ') + "Vorskaldreach Version 1.50. Option Screen", kBanner);
    put(screen, 0, 58, std::string(21, ' '), kBanner);
    put(screen, 1, 0, "ScrSaver: 60", kPlain);
    int row = 6;
    for (const std::string_view entry :
         {"<A> About Author", "<B> Uninstall Vorskaldreach", "<C> Reindex files", "<D> REST QUEST!",
          "<E> Reaching ZaRGoTHiK", "<Q/ESC> QUiT"}) {
        put(screen, row, 29, entry, kPlain);
        row += 2;
    }
    return withCursor(screen, 2, 0);
}

// Each cell differs from the one before in both bytes: the most letters.
TextScreen allDifferentScreen() {
    TextScreen screen;
    for (std::size_t i = 0; i < kCells; ++i)
        screen.cells[i] = {static_cast<std::uint8_t>(i),
                           static_cast<std::uint8_t>(i * 3 + i / 256)};
    return withCursor(screen, 24, 79);
}

TextScreen withCell(std::size_t index, Cell cell) {
    TextScreen screen;
    screen.cells[index] = cell;
    return screen;
}

TextScreen withText(std::string_view text) {
    TextScreen screen;
    put(screen, 0, 0, text, kPlain);
    return screen;
}

TEST(ScreenHandover, ComesBackAsItWasHanded) {
    const struct {
        const char* name;
        TextScreen screen;
    } cases[] = {
        {"blank", TextScreen{}},
        {"option screen", optionLikeScreen()},
        {"all cells different", allDifferentScreen()},
        {"cursor top right", withCursor(TextScreen{}, 0, 79)},
        {"cursor bottom left", withCursor(TextScreen{}, 24, 0)},
        {"lowest bytes first", withCell(0, {0x00, 0x00})},
        {"highest bytes last", withCell(kCells - 1, {0xFF, 0xFF})},
        {"a run of two", withText("Hioo")},
    };
    for (const auto& [name, screen] : cases)
        EXPECT_EQ(decodeHandedScreen(encodeHandedScreen(screen)), screen) << name;
}

// The interpreter reads what the header describes, not just what this
// build happens to write.
TEST(ScreenHandover, WritesTheDescribedForm) {
    const struct {
        TextScreen screen;
        std::string_view text;
    } cases[] = {
        {TextScreen{}, "0,0:2000ca"},
        {withCursor(withCell(0, {'L', 0x1E}), 24, 79), "24,79:BOem1999AHca"},
        {withText("Hioo"), "0,0:eigj2gp1996ca"},
        {withCell(kCells - 1, {0x00, 0xFF}), "0,0:1999caPPaa"},
    };
    for (const auto& [screen, text] : cases) EXPECT_EQ(encodeHandedScreen(screen), text);
}

TEST(ScreenHandover, StaysShortForTextOnBlanksAndBoundedForAnyScreen) {
    EXPECT_LT(encodeHandedScreen(optionLikeScreen()).size(), 500u);
    EXPECT_LE(encodeHandedScreen(allDifferentScreen()).size(), kHexadecimalSize);
}

TEST(ScreenHandover, RefusesWhatItDidNotMake) {
    const std::string worst = encodeHandedScreen(allDifferentScreen());
    const std::string worstCells = worst.substr(worst.find(':') + 1);
    std::string hexadecimalBlank = "0,0:";
    for (std::size_t i = 0; i < kCells; ++i) hexadecimalBlank += "2007";
    const struct {
        std::string text;
        const char* why;
    } cases[] = {
        {"", "empty"},
        {"0,0:", "no cells"},
        {"0,0:1999ca", "a cell short"},
        {"0,0:" + worstCells.substr(0, worstCells.size() - 1), "cut inside the last cell"},
        {"0,0:2000c", "cut inside a character"},
        {"0,0:1999caAH", "an attribute without its character"},
        {"0,0:2001ca", "a run past the end"},
        {"0,0:1999ca2ab", "the last run past the end"},
        {"0,0:99999999999999999999ca", "a count past any number"},
        {"0,0:2000caab", "a cell too many"},
        {"0,0:2000ca\n", "a trailing line end"},
        {std::string("0,0:2000ca\0", 11), "a trailing NUL"},
        {"0,0:0ab2000ca", "a count of zero"},
        {"0,0:1ab1999ca", "a count of one"},
        {"0,0:02000ca", "a count with a leading zero"},
        {"0,0:1000ca1000ca", "a run split in two"},
        {"0,0:ca1999ca", "a single cell then the same cells"},
        {"0,0:2000AHca", "the attribute it already had"},
        {"0,0:2000cq", "a letter past p"},
        {"0,0:2000CA", "capitals where a character is due"},
        {hexadecimalBlank, "the former hexadecimal form"},
        {"0;0:2000ca", "a semicolon for the comma"},
        {"0,0;2000ca", "a semicolon for the colon"},
        {"0,02000ca", "no colon"},
        {",0:2000ca", "no row"},
        {"0,:2000ca", "no column"},
        {"25,0:2000ca", "row off the screen"},
        {"0,80:2000ca", "column off the screen"},
        {"-1,0:2000ca", "a negative row"},
        {"-0,0:2000ca", "a signed zero"},
        {"+1,0:2000ca", "a plus sign"},
        {"01,0:2000ca", "a row with a leading zero"},
        {"0,00:2000ca", "a column with a leading zero"},
    };
    for (const auto& [text, why] : cases) EXPECT_EQ(decodeHandedScreen(text), std::nullopt) << why;
}

}  // namespace
}  // namespace vorsk
