// The option screen: its drawn picture, the idle countdown on the fake
// clock, and which choice the keys typed at given moments lead to.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/failure.h"
#include "core/console.h"
#include "menu/option_screen.h"
#include "support/fake_terminal.h"

namespace vorsk {
namespace {

// Names a parameterised case after its `name`.
template <class Case>
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

using namespace std::chrono_literals;
using testing::FakeTerminal;
using testing::rowText;
using testing::rowTrimmed;

constexpr long kNoon = 12L * 3600 * 100;
constexpr std::uint8_t kEsc = 27;

// The screen as text rows and an attribute map, trailing blanks dropped:
// '.' light grey on black, 'R' light red on red, '?' anything else.
std::string dump(const Screen& screen) {
    std::string text = "text:\n";
    std::string map = "attributes:\n";
    for (int row = 1; row <= kRows; ++row) {
        text += rowTrimmed(screen, row) + "\n";
        std::string line;
        for (int column = 1; column <= kColumns; ++column) {
            const std::uint8_t attribute = screen.at(row, column).attribute;
            line.push_back(attribute == 0x07 ? '.' : attribute == 0x4C ? 'R' : '?');
        }
        line.erase(line.find_last_not_of('.') + 1);
        map += line + "\n";
    }
    return text + map;
}

constexpr const char* kOptionScreen = R"(text:
                 Vorskaldreach Version 1.50. Option Screen
ScrSaver: 60




                             <A> About Author

                             <B> Uninstall Vorskaldreach

                             <C> Reindex files

                             <D> REST QUEST!

                             <E> Reaching ZaRGoTHiK

                             <Q/ESC> QUiT








attributes:
RRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR
























)";

class OptionScreenTest : public ::testing::Test {
protected:
    explicit OptionScreenTest(long startHundredths = kNoon) : fake(startHundredths) {
        fake.giveUpAt(10min);  // a wait that never ends fails the test
    }

    void typeAt(Duration at, std::uint8_t code) { fake.typeAt(at, Key::character(code)); }

    MenuChoice drawAndWait() {
        drawOptionScreen(console);
        return waitForChoice(console);
    }

    FakeTerminal fake;
    Console console{fake, fake};
};

TEST_F(OptionScreenTest, DrawsBannerEntriesAndCountdown) {
    // Leave some colour and text behind, as an earlier screen would.
    console.printText("left over", LineEnd::None);
    typeAt(500ms, 'q');
    EXPECT_EQ(drawAndWait(), MenuChoice::Quit);
    EXPECT_EQ(dump(fake.presented), kOptionScreen);
    EXPECT_EQ(rowText(fake.presented, 1).substr(77), "   ") << "columns 78-80 stay black";
    EXPECT_EQ(fake.presentedCursor, CursorShape::Hidden);
    EXPECT_EQ(console.attribute().foreground, 7);
    EXPECT_EQ(console.attribute().background, 0);
}

// The countdown as the terminal showed it: each row-2 text in turn with the
// moment it first appeared.
std::vector<std::pair<std::string, Duration>> countdownShown(const FakeTerminal& fake) {
    std::vector<std::pair<std::string, Duration>> shown;
    for (const auto& frame : fake.frames) {
        const std::string row = rowTrimmed(frame.screen, 2);
        if (row.empty() || (!shown.empty() && shown.back().first == row)) continue;
        shown.emplace_back(row, frame.at);
    }
    return shown;
}

struct IdleCase {
    const char* name;
    long startHundredths;  // time of day when the wait starts
};

void PrintTo(const IdleCase& c, std::ostream* os) { *os << c.name; }

class IdleCountdownTest : public OptionScreenTest, public ::testing::WithParamInterface<IdleCase> {
protected:
    IdleCountdownTest() : OptionScreenTest(GetParam().startHundredths) {}
};

TEST_P(IdleCountdownTest, CountsEverySecondDownToTheSaver) {
    fake.recordFrames = true;
    EXPECT_EQ(drawAndWait(), MenuChoice::ScreenSaver);
    EXPECT_GE(fake.now(), 60s);
    EXPECT_LT(fake.now(), 60s + 100ms);

    const auto shown = countdownShown(fake);
    ASSERT_EQ(shown.size(), 61u);
    for (int second = 0; second <= 60; ++second) {
        SCOPED_TRACE(second);
        const auto& [row, at] = shown[second];
        // The number loses a digit at 9; the freed cell still holds the
        // space printed after 10, so no digit is left standing.
        EXPECT_EQ(row, "ScrSaver: " + std::to_string(60 - second));
        EXPECT_GE(at, std::chrono::seconds(second));
        EXPECT_LT(at, std::chrono::seconds(second) + 100ms);
    }
}

INSTANTIATE_TEST_SUITE_P(
    StartTimes, IdleCountdownTest,
    ::testing::Values(IdleCase{"Noon", kNoon}, IdleCase{"OffTheWholeSecond", kNoon + 37},
                      IdleCase{"AcrossMidnight", (23L * 3600 + 59 * 60 + 58) * 100},
                      IdleCase{"JustBeforeMidnight", (23L * 3600 + 59 * 60 + 59) * 100 + 99}),
    caseName<IdleCase>);

TEST_F(OptionScreenTest, MissedSecondStillStartsTheSaver) {
    fake.recordFrames = true;
    fake.holdUpAt(58s, 7s);  // the clock runs past the limit between two polls
    EXPECT_EQ(drawAndWait(), MenuChoice::ScreenSaver);
    EXPECT_LT(fake.now(), 66s);
    EXPECT_EQ(countdownShown(fake).back().first, "ScrSaver: 0");
}

// The count stands while the too-small notice hides the screen: started
// small and grown later, the first count seen is 60; hidden in the middle,
// it goes on from where it stood. Nothing runs unseen.
struct HiddenCase {
    const char* name;
    Duration hiddenFrom, hiddenUntil;
    int standing;            // the count while hidden
    Duration saverExpected;  // when the saver starts
};

void PrintTo(const HiddenCase& c, std::ostream* os) { *os << c.name; }

class HiddenCountTest : public OptionScreenTest,
                        public ::testing::WithParamInterface<HiddenCase> {};

TEST_P(HiddenCountTest, StandsWhileTheNoticeShows) {
    const HiddenCase& c = GetParam();
    fake.recordFrames = true;
    fake.hideBetween(c.hiddenFrom, c.hiddenUntil);
    EXPECT_EQ(drawAndWait(), MenuChoice::ScreenSaver);
    EXPECT_GE(fake.now(), c.saverExpected);
    EXPECT_LT(fake.now(), c.saverExpected + 100ms);
    // What the operator sees: the frames outside the notice, and, when it
    // goes, the last one drawn before (the port draws it again then).
    std::vector<std::pair<std::string, Duration>> seen;
    std::string lastDrawn;
    bool redrawn = false;
    for (const auto& frame : fake.frames) {
        const std::string row = rowTrimmed(frame.screen, 2);
        if (row.empty()) continue;
        if (frame.at >= c.hiddenUntil && !redrawn) {
            redrawn = true;
            seen.emplace_back(lastDrawn, c.hiddenUntil);
        }
        lastDrawn = row;
        if (frame.at >= c.hiddenFrom && frame.at < c.hiddenUntil) {
            EXPECT_EQ(row, "ScrSaver: " + std::to_string(c.standing));
            continue;
        }
        if (seen.empty() || seen.back().first != row) seen.emplace_back(row, frame.at);
    }
    std::vector<std::string> expected;
    if (c.hiddenFrom > 0s)
        for (int count = 60; count >= c.standing; --count)
            expected.push_back("ScrSaver: " + std::to_string(count));
    for (int count = c.standing; count >= 0; --count)
        expected.push_back("ScrSaver: " + std::to_string(count));
    std::vector<std::string> rows;
    for (const auto& shown : seen) rows.push_back(shown.first);
    EXPECT_EQ(rows, expected);
    // Seen again, the count goes on a whole second later.
    const auto back = std::find_if(
        seen.begin(), seen.end(), [&](const auto& shown) { return shown.second >= c.hiddenUntil; });
    ASSERT_TRUE(back != seen.end() && back + 1 != seen.end());
    EXPECT_EQ(back->first, "ScrSaver: " + std::to_string(c.standing));
    EXPECT_GE((back + 1)->second, c.hiddenUntil + 1s);
    EXPECT_LT((back + 1)->second, c.hiddenUntil + 1s + 100ms);
}

INSTANTIATE_TEST_SUITE_P(
    Notice, HiddenCountTest,
    ::testing::Values(HiddenCase{"GrownAfterFiveSeconds", 0s, 5s, 60, 65s},
                      HiddenCase{"GrownAfterSixtySixSeconds", 0s, 66s, 60, 126s},
                      HiddenCase{"ShrunkForAWhileMidCount", 20s + 300ms, 50s, 40, 90s}),
    caseName<HiddenCase>);

// ---------------------------------------------------------------------------
// Keys.

struct KeyCase {
    const char* name;
    std::vector<std::pair<Duration, Key>> typed;
    MenuChoice choice;
    Duration chosenAt;
    std::string leftWaiting;  // what the next key read returns afterwards
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class KeyChoiceTest : public OptionScreenTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyChoiceTest, LeadsToItsChoice) {
    for (const auto& [at, key] : GetParam().typed) fake.typeAt(at, key);
    EXPECT_EQ(drawAndWait(), GetParam().choice);
    // A key is acted on at once; the saver starts within the second's first
    // tenth.
    EXPECT_GE(fake.now(), GetParam().chosenAt);
    EXPECT_LT(fake.now(), GetParam().chosenAt + 100ms);
    EXPECT_EQ(console.pollKey(), GetParam().leftWaiting);
}

Key ch(char c) { return Key::character(static_cast<std::uint8_t>(c)); }

INSTANTIATE_TEST_SUITE_P(
    Dispatch, KeyChoiceTest,
    ::testing::Values(
        KeyCase{"LowerA", {{2s, ch('a')}}, MenuChoice::About, 2s, ""},
        KeyCase{"UpperA", {{2s, ch('A')}}, MenuChoice::About, 2s, ""},
        KeyCase{"LowerB", {{2s, ch('b')}}, MenuChoice::Uninstall, 2s, ""},
        KeyCase{"UpperC", {{2s, ch('C')}}, MenuChoice::Reindex, 2s, ""},
        KeyCase{"LowerD", {{2s, ch('d')}}, MenuChoice::ResetQuest, 2s, ""},
        KeyCase{"UpperE", {{2s, ch('E')}}, MenuChoice::Contact, 2s, ""},
        KeyCase{"LowerQ", {{2s, ch('q')}}, MenuChoice::Quit, 2s, ""},
        KeyCase{"UpperQ", {{2s, ch('Q')}}, MenuChoice::Quit, 2s, ""},
        KeyCase{"Esc", {{2s, Key::character(kEsc)}}, MenuChoice::Quit, 2s, ""},
        // Alt+Q and Alt+A give code 0 and a scan code: not menu keys.
        KeyCase{"AltQRestarts", {{2s, Key::extendedKey(16)}}, MenuChoice::ScreenSaver, 62s, ""},
        KeyCase{"AltARestarts", {{2s, Key::extendedKey(30)}}, MenuChoice::ScreenSaver, 62s, ""},
        KeyCase{"LetterOutsideMenuRestarts", {{10s, ch('f')}}, MenuChoice::ScreenSaver, 70s, ""},
        KeyCase{"CtrlCRestarts", {{10s, ch(3)}}, MenuChoice::ScreenSaver, 70s, ""},
        KeyCase{
            "F1Restarts", {{10s, Key::extendedKey(scan::F1)}}, MenuChoice::ScreenSaver, 70s, ""},
        // Ctrl+Break is dropped by the key read: the count runs on.
        KeyCase{"CtrlBreakIgnored",
                {{10s, Key::extendedKey(scan::CtrlBreak)}},
                MenuChoice::ScreenSaver,
                60s,
                ""},
        KeyCase{"CtrlBreakThenA",
                {{10s, Key::extendedKey(scan::CtrlBreak)}, {10s, ch('a')}},
                MenuChoice::About,
                10s,
                ""},
        // Keys that read as nothing (Alt+Enter, keypad 5, a character the
        // code page lacks) do not restart the count.
        KeyCase{"KeyWithoutCodeIgnored", {{10s, Key::nothing()}}, MenuChoice::ScreenSaver, 60s, ""},
        KeyCase{"CharacterBeyondTheCodePageIgnored",
                {{10s, Key::beyond(typedBeyond(0x20AC))}},
                MenuChoice::ScreenSaver,
                60s,
                ""},
        // So is Shift, Ctrl or Alt pressed alone, where the keyboard tells of it.
        KeyCase{
            "ModifierAloneIgnored", {{10s, Key::unreported()}}, MenuChoice::ScreenSaver, 60s, ""},
        // A byte above 127 is not a lower-case letter and selects nothing.
        KeyCase{
            "HighByteRestarts", {{10s, Key::character(0xE1)}}, MenuChoice::ScreenSaver, 70s, ""}),
    caseName<KeyCase>);

INSTANTIATE_TEST_SUITE_P(
    TypedAhead, KeyChoiceTest,
    ::testing::Values(
        // Both wait when x is read: x restarts the wait, b is thrown away.
        KeyCase{"XThenBWaiting", {{3s, ch('x')}, {3s, ch('b')}}, MenuChoice::ScreenSaver, 63s, ""},
        // b typed after x was taken is read as a choice.
        KeyCase{
            "XThenBLater", {{3s, ch('x')}, {3500ms, ch('b')}}, MenuChoice::Uninstall, 3500ms, ""},
        // A key typed while the screen is drawn is lost.
        KeyCase{"TypedWhileDrawing", {{0s, ch('a')}}, MenuChoice::ScreenSaver, 60s, ""},
        KeyCase{
            "OnlyOneLostWhileDrawing", {{0s, ch('x')}, {0s, ch('e')}}, MenuChoice::Contact, 0s, ""},
        // A key that reads as nothing is still the one typed-ahead key lost.
        KeyCase{"XKeypad5BWaiting",
                {{3s, ch('x')}, {3s, Key::nothing()}, {3s, ch('b')}},
                MenuChoice::Uninstall,
                3s,
                ""},
        KeyCase{"KeyWithoutCodeLostWhileDrawing",
                {{0s, Key::nothing()}, {0s, ch('e')}},
                MenuChoice::Contact,
                0s,
                ""},
        // The x after a is left for the page that a opens.
        KeyCase{"AThenX", {{2s, ch('a')}, {2s, ch('x')}}, MenuChoice::About, 2s, "x"}),
    caseName<KeyCase>);

TEST_F(OptionScreenTest, KeyLeadingNowhereRestartsTheCountWithoutRedrawing) {
    fake.recordFrames = true;
    fake.typeAt(10500ms, Key::extendedKey(scan::F1));
    fake.typeAt(25s, ch(3));
    drawOptionScreen(console);
    // A mark that a redraw would wipe out.
    console.screenForUpdate().at(20, 1) = Cell{'#', 0x07};
    EXPECT_EQ(waitForChoice(console), MenuChoice::ScreenSaver);
    EXPECT_EQ(fake.now() / 100ms, 850) << "60 seconds after the last key";
    for (const auto& frame : fake.frames) ASSERT_EQ(frame.screen.at(20, 1).code, '#');

    // 60 down to 50, back to 60 at once at the F1, down to 46, back to 60
    // at once at the Ctrl+C, down to 0.
    std::vector<std::string> expected;
    for (auto [from, to] : {std::pair{60, 50}, {60, 46}, {60, 0}})
        for (int n = from; n >= to; --n) expected.push_back("ScrSaver: " + std::to_string(n));
    std::vector<std::string> rows;
    std::vector<Duration> restarts;
    for (const auto& [row, at] : countdownShown(fake)) {
        if (row == "ScrSaver: 60") restarts.push_back(at);
        rows.push_back(row);
    }
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(restarts, (std::vector<Duration>{0s, 10500ms, 25s}));
}

TEST_F(OptionScreenTest, RedirectedInputThatEndsEndsQuietly) {
    struct Case {
        const char* name;
        std::string input;
    };
    const Case cases[] = {{"empty", ""}, {"one key", "a"}, {"keys leading nowhere", "fgh"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeTerminal redirected;
        redirected.setConsoleFlags(false, true);
        redirected.type(c.input);
        redirected.endInputAfterScript();
        Console console2(redirected, redirected);
        drawOptionScreen(console2);
        try {
            waitForChoice(console2);
            ADD_FAILURE() << "the wait returned";
        } catch (const ProgramEnd& end) {
            EXPECT_EQ(end.kind, EndingKind::Quiet);
        }
        EXPECT_EQ(rowTrimmed(console2.screen(), 17), std::string(29, ' ') + "<Q/ESC> QUiT");
    }
}

}  // namespace
}  // namespace vorsk
