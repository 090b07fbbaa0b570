#include "menu/screen_saver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "core/app_context.h"
#include "core/console.h"
#include "core/random_source.h"
#include "menu/captions.h"
#include "menu/option_screen.h"
#include "support/fake_terminal.h"

namespace vorsk {
namespace {

using namespace std::chrono_literals;
using testing::FakeTerminal;

constexpr long kNoon = 12L * 3600 * 100;
constexpr long kJustAfterMidnight = 5;         // 00:00:00.05
constexpr long kJustBeforeMidnight = 8639995;  // 23:59:59.95
constexpr Duration kHold = 200ms;
constexpr Duration kPause = 1'978'021'978ns;  // 36 ticks of 1/18.2 s
constexpr auto kSlack = 1000;                 // ns of rounding in the tick sum

struct Rig {
    explicit Rig(long startHundredths = kNoon) : term(startHundredths) {}
    FakeTerminal term;
    Console console{term, term};
    AppContext app{console};

    void typeAt(Duration at, char c) {
        term.typeAt(at, Key::character(static_cast<std::uint8_t>(c)));
    }
};

std::string textAt(const Screen& screen, int row, int column, std::size_t length) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i)
        text.push_back(static_cast<char>(screen.at(row, column + static_cast<int>(i)).code));
    return text;
}

// Every cell a space on black.
bool clearedToBlack(const Screen& screen) {
    for (const Cell& cell : screen.cells())
        if (cell.code != ' ' || (cell.attribute & 0x70) != 0) return false;
    return true;
}

// Only the caption shows, in its colour on black; every other cell is black
// on black.
void expectOnlyCaption(const Screen& screen, int caption, int row, int column, int colour) {
    const std::string_view text = captionText(caption);
    EXPECT_EQ(textAt(screen, row, column, text.size()), text);
    int others = 0;
    for (int r = 1; r <= kRows; ++r)
        for (int c = 1; c <= kColumns; ++c) {
            const bool inCaption =
                r == row && c >= column && c < column + static_cast<int>(text.size());
            const Cell& cell = screen.at(r, c);
            if (inCaption)
                EXPECT_EQ(cell.attribute, colour) << r << "," << c;
            else if (cell.code != ' ' || cell.attribute != 0)
                ++others;
        }
    EXPECT_EQ(others, 0) << "cells outside the caption that are not black";
}

TEST(CaptionList, LengthsAndSurroundingSpaces) {
    const std::size_t lengths[kCaptionCount] = {16, 14, 19, 14, 10, 9, 11, 9, 13,
                                                13, 14, 17, 15, 23, 9, 14, 21};
    for (int index = 1; index <= kCaptionCount; ++index) {
        const std::string_view caption = captionText(index);
        EXPECT_EQ(caption.size(), lengths[index - 1]) << index;
        EXPECT_EQ(caption.front(), ' ') << index;
        EXPECT_EQ(caption.back(), ' ') << index;
        EXPECT_EQ(caption.ends_with("  "), index == 8) << index;
    }
    EXPECT_EQ(captionText(2), " Version 1.50 ");
    EXPECT_EQ(captionText(14), " Varek n' Ilsune 4ever ");
    EXPECT_EQ(captionText(17), " ZaRGoTHiK Softwarez ");
}

// States chosen so that one draw of the cycle comes out at its lowest (0)
// or highest (2^24 - 1) value: the state before is the inverse step of it,
// worked out by hand.
TEST(SaverDraws, LowestAndHighestValueOfEachDraw) {
    struct Case {
        const char* what;
        std::uint32_t state;
        int row, column, caption, colour;
    };
    const Case cases[] = {
        {"row draw 0 gives row 1", 13497921, 1, 53, 7, 1},
        {"column draw 0 gives column 1", 10234582, 16, 1, 13, 5},
        {"highest row draw", 12895468, 19, 54, 4, 13},
        {"highest column draw", 2131101, 15, 69, 14, 3},
        {"highest caption draw", 8457058, 2, 53, 17, 10},
        {"highest colour draw", 4620235, 10, 8, 14, 13},
    };
    for (const auto& c : cases) {
        RandomSource random{c.state};
        const SaverCycle cycle = drawCycle(random);
        EXPECT_EQ(cycle.row, c.row) << c.what;
        EXPECT_EQ(cycle.column, c.column) << c.what;
        EXPECT_EQ(cycle.caption, c.caption) << c.what;
        EXPECT_EQ(cycle.colour, c.colour) << c.what;
    }
}

TEST(SaverDraws, ReachEveryValueOfTheirRangesAndNothingElse) {
    RandomSource random;
    random.seedRandom(43200.0f);
    std::set<int> rows, columns, captions, colours;
    for (int i = 0; i < 20000; ++i) {
        const SaverCycle cycle = drawCycle(random);
        rows.insert(cycle.row);
        columns.insert(cycle.column);
        captions.insert(cycle.caption);
        colours.insert(cycle.colour);
    }
    auto range = [](int low, int high) {
        std::set<int> values;
        for (int v = low; v <= high; ++v) values.insert(v);
        return values;
    };
    EXPECT_EQ(rows, range(1, 19));
    EXPECT_EQ(columns, range(1, 69));
    EXPECT_EQ(captions, range(1, 17));
    EXPECT_EQ(colours, range(0, 13));
}

// A caption longer than the room left on its row (81 minus the column)
// starts at column 1 of the row below.
TEST(SaverPlacement, LongCaptionsMoveToTheNextRow) {
    struct Case {
        int caption, row, column;
        int shownRow, shownColumn;
    };
    const Case cases[] = {
        {14, 5, 58, 5, 58},  // 23 characters end in column 80
        {14, 5, 59, 6, 1},   {14, 5, 62, 6, 1},
        {14, 5, 69, 6, 1},   {17, 5, 60, 5, 60},   // 21 characters end in column 80
        {17, 5, 61, 6, 1},   {17, 19, 69, 20, 1},  // the lowest a caption goes: nothing scrolls
        {7, 5, 69, 5, 69},                         // 11 characters always fit
        {8, 12, 69, 12, 69},                       // its second trailing space lands in column 77
        {5, 1, 1, 1, 1},
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.console.setColor(0, 0);
        rig.console.clearScreen();
        const int colour = 13;
        showCaption(rig.console, SaverCycle{c.row, c.column, c.caption, colour});
        const Screen& screen = rig.console.screen();
        SCOPED_TRACE(::testing::Message()
                     << "caption " << c.caption << " at " << c.row << "," << c.column);
        expectOnlyCaption(screen, c.caption, c.shownRow, c.shownColumn, colour);
        EXPECT_EQ(screen.row(), c.shownRow + 1);
        EXPECT_EQ(screen.column(), 1);
    }
}

struct Arrival {
    Duration at;
    char key;
};

TEST(PauseForKey, EndsOnlyOnAKeyThatArrivesAfterItBeganAndReadsNone) {
    struct Case {
        const char* what;
        int seconds;
        std::string waiting;  // in the buffer before the pause
        std::vector<Arrival> arrivals;
        Duration endsAt;
        std::string left;
    };
    const Case cases[] = {
        {"no key: 36 ticks", 2, "", {}, kPause, ""},
        {"one second: 18 ticks", 1, "", {}, 989'010'989ns, ""},
        {"three seconds: 55 ticks", 3, "", {}, 3'021'978'022ns, ""},
        {"five seconds: 91 ticks", 5, "", {}, 5s, ""},
        {"a waiting key does not end it", 2, "x", {}, kPause, "x"},
        {"a new key ends it and stays", 2, "", {{500ms, 'b'}}, 500ms, "b"},
        {"new key behind a waiting one", 2, "x", {{700ms, 'q'}}, 700ms, "xq"},
        {"a key after the end is not seen", 2, "", {{3s, 'b'}}, kPause, ""},
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.term.type(c.waiting);
        ASSERT_EQ(rig.console.keyWaiting(), !c.waiting.empty());  // taken into the buffer
        for (const auto& arrival : c.arrivals) rig.typeAt(arrival.at, arrival.key);

        pauseForKey(rig.console, c.seconds);

        EXPECT_NEAR(static_cast<double>(rig.term.now().count()),
                    static_cast<double>(c.endsAt.count()), kSlack)
            << c.what;
        std::string left;
        while (rig.console.keyWaiting()) left += rig.console.pollKey();
        EXPECT_EQ(left, c.left) << c.what;
    }
}

// Shift, Ctrl or Alt alone, where the keyboard tells of it, cuts the pause
// short and clears the caption, but leaves no key: the saver goes on.
TEST(ScreenSaverRun, ModifierAloneEndsThePauseButNotTheSaver) {
    Rig rig;
    rig.term.typeAt(kHold + 500ms, Key::unreported());
    rig.typeAt(2s, 'x');
    runScreenSaver(rig.app);
    EXPECT_NEAR(static_cast<double>(rig.term.now().count()),
                static_cast<double>(Duration(2s).count()), kSlack);
    EXPECT_EQ(rig.console.pollKey(), "");

    // Without it the first pause lasts until after 2 s; with it a second
    // cycle has begun by then, so one more caption has been drawn.
    Rig plain;
    plain.typeAt(2s, 'x');
    runScreenSaver(plain.app);
    EXPECT_NE(rig.app.random.nextRandom(), plain.app.random.nextRandom());
}

// The saver's pause runs from the end of the hold; only a key that comes
// after the pause began cuts it short, and the first such key ends the run.
TEST(ScreenSaverRun, EndsOnlyAtTheFirstKeyThatArrivesDuringAPause) {
    struct Case {
        const char* what;
        long start;
        std::vector<Arrival> arrivals;
        Duration returnsAt;
    };
    const Case cases[] = {
        {"key waiting before the saver", kNoon, {{0ms, 'x'}}, kHold + kPause},
        {"key during the hold", kNoon, {{100ms, 'x'}}, kHold + kPause},
        {"key during the pause", kNoon, {{1s, 'x'}}, 1s},
        {"key in the second cycle's pause", kNoon, {{3s, 'x'}}, 3s},
        {"key in the second cycle's hold",
         kNoon,
         {{kHold + kPause + 100ms, 'x'}},
         2 * (kHold + kPause)},
        {"hold across midnight", kJustBeforeMidnight, {{100ms, 'x'}}, kHold + kPause},
        {"pause across midnight", kJustBeforeMidnight, {{1s, 'x'}}, 1s},
        {"run going on past midnight", kJustBeforeMidnight, {{5s, 'x'}}, 5s},
    };
    for (const auto& c : cases) {
        Rig rig(c.start);
        drawOptionScreen(rig.console);
        for (const auto& arrival : c.arrivals) rig.typeAt(arrival.at, arrival.key);

        runScreenSaver(rig.app);

        EXPECT_NEAR(static_cast<double>(rig.term.now().count()),
                    static_cast<double>(c.returnsAt.count()), kSlack)
            << c.what;
        EXPECT_TRUE(clearedToBlack(rig.console.screen())) << c.what;
        EXPECT_EQ(rig.console.attribute().foreground, 7) << c.what;
        EXPECT_EQ(rig.console.attribute().background, 0) << c.what;
        EXPECT_EQ(rig.console.pollKey(), "") << c.what << ": the key was not taken";
    }
}

TEST(ScreenSaverRun, FirstFrameShowsOnlyTheDrawnCaption) {
    struct Case {
        long start;
        int caption, row, column, colour;
    };
    const Case cases[] = {
        {kNoon, 2, 11, 35, 5},                // seeded to 5825792
        {kJustAfterMidnight, 15, 11, 49, 4},  // seeded to 0xA63000
        {kJustBeforeMidnight, 11, 8, 33, 5},  // seeded to 0x570A00
    };
    for (const auto& c : cases) {
        Rig rig(c.start);
        drawOptionScreen(rig.console);
        rig.term.recordFrames = true;
        rig.typeAt(1s, 'x');

        runScreenSaver(rig.app);

        ASSERT_FALSE(rig.term.frames.empty());
        SCOPED_TRACE(c.start);
        EXPECT_EQ(rig.term.frames.front().at, 0ns);
        expectOnlyCaption(rig.term.frames.front().screen, c.caption, c.row, c.column, c.colour);
    }
}

// The first run ends at 12:00:01.00 after one cycle, leaving state 6657476
// (0x6595C4); the second seeds from 43201.0 (word 0x58C5) and keeps the
// low byte: 0x58C5C4, whose first cycle is row 19, column 22, caption 15,
// colour 13. A fresh state would give 0x58C500 and another cycle.
TEST(ScreenSaverRun, SecondRunCarriesTheRandomStateOn) {
    Rig rig;
    rig.typeAt(1s, 'x');
    runScreenSaver(rig.app);
    ASSERT_EQ(rig.app.random.randomState, 6657476u);

    rig.term.recordFrames = true;
    rig.typeAt(2s, 'y');
    runScreenSaver(rig.app);

    ASSERT_FALSE(rig.term.frames.empty());
    expectOnlyCaption(rig.term.frames.front().screen, 15, 19, 22, 13);
}

// A key that reads as nothing (Alt+Enter, keypad 5) cuts the pause short
// and clears the caption, but the key read finds nothing: the saver goes on
// with its next caption at once.
TEST(ScreenSaverRun, AKeyThatReadsAsNothingEndsThePauseOnly) {
    for (const Key pressed : {Key::nothing(), Key::beyond(typedBeyond(0x20AC))}) {
        Rig rig;
        rig.term.recordFrames = true;
        rig.term.typeAt(1s, pressed);
        rig.typeAt(5s, 'x');

        runScreenSaver(rig.app);

        EXPECT_NEAR(static_cast<double>(rig.term.now().count()),
                    static_cast<double>(Duration(5s).count()), kSlack);
        // The second caption appears when the first pause is cut short.
        std::vector<Duration> appeared;
        const Screen* last = nullptr;
        for (const auto& frame : rig.term.frames) {
            if (clearedToBlack(frame.screen) || (last && *last == frame.screen)) continue;
            appeared.push_back(frame.at);
            last = &frame.screen;
        }
        ASSERT_GE(appeared.size(), 2u);
        EXPECT_EQ(appeared[0], 0ns);
        EXPECT_EQ(appeared[1], 1s);
    }
}

// The saver takes the key that ends it; a second key typed with it is
// thrown away when the option screen starts its wait, so neither selects
// anything and the idle count runs out again.
TEST(ScreenSaverRun, KeysThatEndTheSaverSelectNothing) {
    struct Case {
        const char* what;
        std::vector<Arrival> arrivals;
        MenuChoice choice;
    };
    const Case cases[] = {
        {"Q", {{1s, 'q'}}, MenuChoice::ScreenSaver},
        {"Esc", {{1s, '\x1b'}}, MenuChoice::ScreenSaver},
        {"B", {{1s, 'B'}}, MenuChoice::ScreenSaver},
        {"x then b together", {{1s, 'x'}, {1s, 'b'}}, MenuChoice::ScreenSaver},
        {"b typed after the saver ended", {{1s, 'x'}, {5s, 'b'}}, MenuChoice::Uninstall},
    };
    for (const auto& c : cases) {
        Rig rig;
        for (const auto& arrival : c.arrivals) rig.typeAt(arrival.at, arrival.key);
        runScreenSaver(rig.app);
        drawOptionScreen(rig.console);
        EXPECT_EQ(waitForChoice(rig.console), c.choice) << c.what;
    }
}

}  // namespace
}  // namespace vorsk
