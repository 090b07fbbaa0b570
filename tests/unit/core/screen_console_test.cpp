// The console's screen operations: printing with the fit and wrap rules,
// line ends and scrolling, colours and their cell attribute, positions,
// clearing, texts from codes, the direct output of the endings, and what is
// handed to the terminal.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/failure.h"
#include "core/console.h"
#include "support/fake_terminal.h"

namespace vorsk {
namespace {

// Names a parameterised case after its `name`.
template <class Case>
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

using testing::FakeTerminal;
using testing::rowText;
using testing::rowTrimmed;

// A text with no spaces whose characters show where each one landed.
std::string pattern(std::size_t length) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text.push_back(static_cast<char>('A' + i % 26));
    return text;
}

std::string spaces(std::size_t count) { return std::string(count, ' '); }

// The ending that a step raised, or a test failure when it raised none.
ProgramEnd endingOf(const std::function<void()>& step) {
    try {
        step();
    } catch (const ProgramEnd& end) {
        return end;
    }
    ADD_FAILURE() << "the step did not end the program";
    return ProgramEnd{EndingKind::Normal, {}, {}, {}};
}

void expectIllegalFunctionCall(const std::function<void()>& step) {
    const ProgramEnd end = endingOf(step);
    EXPECT_EQ(end.kind, EndingKind::FailureReport);
    EXPECT_EQ(end.code, FailureCode::IllegalFunctionCall);
}

class ConsoleTest : public ::testing::Test {
protected:
    FakeTerminal fake;
    Console console{fake, fake};

    // Puts a letter on every cell of a row, so that moves can be traced.
    void markRows() {
        for (int row = 1; row <= kRows; ++row)
            console.screenForUpdate().fillRow(row, static_cast<std::uint8_t>('a' + row - 1), 0x07);
    }
    void expectPosition(int row, int column) {
        EXPECT_EQ(console.screen().row(), row);
        EXPECT_EQ(console.screen().column(), column);
    }
};

// ---------------------------------------------------------------------------
// printText: fit rule, wrap rule, line end.

struct PrintCase {
    const char* name;
    int row, column;  // print position before; column 81 is a pending wrap
    std::size_t length;
    LineEnd end;
    int firstRow, firstColumn;  // where the first character lands
    int endRow, endColumn;      // print position after
};

void PrintTo(const PrintCase& c, std::ostream* os) { *os << c.name; }

class PrintTextTest : public ConsoleTest, public ::testing::WithParamInterface<PrintCase> {};

TEST_P(PrintTextTest, PlacesTextAndPosition) {
    const PrintCase& c = GetParam();
    console.screenForUpdate().moveTo(c.row, c.column);
    const std::string text = pattern(c.length);
    console.printText(text, c.end);

    // The characters stand one after the other from the first cell on,
    // continuing in column 1 of the following rows.
    int row = c.firstRow, column = c.firstColumn;
    for (std::size_t i = 0; i < text.size(); ++i) {
        ASSERT_EQ(console.screen().at(row, column).code, static_cast<std::uint8_t>(text[i]))
            << "character " << i << " at row " << row << ", column " << column;
        if (++column > kColumns) column = 1, ++row;
    }
    // Nothing else was written.
    std::size_t written = 0;
    for (const Cell& cell : console.screen().cells()) written += cell.code != ' ';
    EXPECT_EQ(written, text.size());
    expectPosition(c.endRow, c.endColumn);
}

INSTANTIATE_TEST_SUITE_P(
    FitAndWrap, PrintTextTest,
    ::testing::Values(PrintCase{"Fits77", 1, 1, 77, LineEnd::NewLine, 1, 1, 2, 1},
                      PrintCase{"Fills80NoEmptyRow", 1, 1, 80, LineEnd::NewLine, 1, 1, 2, 1},
                      PrintCase{"Fills80PendingWrap", 1, 1, 80, LineEnd::None, 1, 1, 1, 81},
                      PrintCase{"Wraps100", 1, 1, 100, LineEnd::NewLine, 1, 1, 3, 1},
                      PrintCase{"Wraps100NoLineEnd", 1, 1, 100, LineEnd::None, 1, 1, 2, 21},
                      PrintCase{"TooLongForColumn70", 5, 70, 20, LineEnd::None, 6, 1, 6, 21},
                      PrintCase{"FitsColumn70Exactly", 5, 70, 11, LineEnd::NewLine, 5, 70, 6, 1},
                      PrintCase{"TooLongByOne", 5, 70, 12, LineEnd::None, 6, 1, 6, 13},
                      PrintCase{"AfterPendingWrap", 5, 81, 10, LineEnd::None, 6, 1, 6, 11},
                      PrintCase{"EmptyStays", 5, 70, 0, LineEnd::None, 5, 70, 5, 70},
                      PrintCase{"EmptyWithLineEnd", 5, 70, 0, LineEnd::NewLine, 5, 70, 6, 1},
                      PrintCase{"EmptyWithLineEndAtPendingWrap", 5, 81, 0, LineEnd::NewLine, 5, 81,
                                6, 1},
                      // On the last window row the 80 characters scroll up once, not twice.
                      PrintCase{"Fills80OnRow24", 24, 1, 80, LineEnd::NewLine, 23, 1, 24, 1}),
    caseName<PrintCase>);

TEST_F(ConsoleTest, TextEndingInColumn80WithLineEndLeavesNoEmptyRow) {
    console.locate(3, 71);
    console.printText("0123456789", LineEnd::NewLine);
    console.printText("next", LineEnd::NewLine);
    EXPECT_EQ(rowTrimmed(console.screen(), 3), spaces(70) + "0123456789");
    EXPECT_EQ(rowTrimmed(console.screen(), 4), "next");
}

TEST_F(ConsoleTest, PrintedNumberFollowsTheFitRule) {
    console.locate(2, 10);
    console.printNumber(60.0f, LineEnd::NewLine);
    EXPECT_EQ(rowText(console.screen(), 2).substr(9, 4), " 60 ");
    expectPosition(3, 1);
    // Four characters do not fit at column 78: they move to the next row.
    console.locate(5, 78);
    console.printNumber(-1.5f, LineEnd::None);
    EXPECT_EQ(rowTrimmed(console.screen(), 5), "");
    EXPECT_EQ(rowTrimmed(console.screen(), 6), "-1.5");
}

// ---------------------------------------------------------------------------
// newLine and scrolling.

TEST_F(ConsoleTest, LineEndOnRows24And25ScrollsTheWindowOnly) {
    for (int row : {24, 25}) {
        SCOPED_TRACE(row);
        markRows();
        console.setColor(7, 1);
        console.locate(row, 5);
        console.newLine();
        for (int r = 1; r <= 23; ++r)
            EXPECT_EQ(console.screen().at(r, 1).code, 'a' + r) << "row " << r;
        EXPECT_EQ(rowText(console.screen(), 24), spaces(80));
        EXPECT_EQ(console.screen().at(24, 1).attribute, 0x17) << "blanked in the colours in force";
        EXPECT_EQ(rowText(console.screen(), 25), std::string(80, 'y'));
        expectPosition(24, 1);
    }
}

TEST_F(ConsoleTest, LineEndAboveRow24MovesDown) {
    markRows();
    console.locate(23, 40);
    console.newLine();
    expectPosition(24, 1);
    EXPECT_EQ(console.screen().at(1, 1).code, 'a');
}

TEST_F(ConsoleTest, WrapOnRow25ScrollsTheWindowAndKeepsRow25) {
    markRows();
    console.locate(25, 79);
    for (char c : std::string("xyz")) console.writeChar(static_cast<std::uint8_t>(c));
    EXPECT_EQ(rowText(console.screen(), 25), std::string(78, 'y') + "xy");
    EXPECT_EQ(rowTrimmed(console.screen(), 24), "z");
    EXPECT_EQ(console.screen().at(23, 1).code, 'x') << "the old row 24";
    expectPosition(24, 2);
}

// ---------------------------------------------------------------------------
// Colours, positions and their ranges.

TEST_F(ConsoleTest, ValuesOutOfRangeGiveIllegalFunctionCall) {
    const std::function<void()> steps[] = {
        [&] { console.setColor(32, 0); },    [&] { console.setColor(-1, 0); },
        [&] { console.setColor(7, 16); },    [&] { console.setColor(7, -1); },
        [&] { console.setColor(7, 0, 16); }, [&] { console.setColor(std::nullopt); },
        [&] { console.locate(0, 1); },       [&] { console.locate(1, 0); },
        [&] { console.locate(26, 1); },      [&] { console.locate(1, 81); },
        [&] { Console::charFromCode(256); }, [&] { Console::charFromCode(-1); },
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        expectIllegalFunctionCall(steps[i]);
    }
}

TEST_F(ConsoleTest, ValuesAtTheEdgesOfTheirRangesAreAccepted) {
    console.setColor(31, 15, 15);
    console.setColor(0, 0, 0);
    console.setColor(std::nullopt, std::nullopt, 3);  // the border alone
    console.locate(25, 80);
    expectPosition(25, 80);
    console.locate(1, 1);
    expectPosition(1, 1);
    EXPECT_EQ(Console::charFromCode(0), std::string(1, '\0'));
    EXPECT_EQ(Console::charFromCode(255), "\xff");
}

TEST(ConsoleColourTest, ColoursGiveThePcAttributeByte) {
    struct Case {
        const char* name;
        std::function<void(Console&)> colours;
        std::uint8_t attribute;
    };
    const Case cases[] = {
        {"start", [](Console&) {}, 0x07},
        {"foreground alone keeps background",
         [](Console& c) {
             c.setColor(12, 4);
             c.setColor(7);
         },
         0x47},
        {"background alone keeps foreground", [](Console& c) { c.setColor(std::nullopt, 2); },
         0x27},
        {"background 12 shows as 4", [](Console& c) { c.setColor(7, 12); }, 0x47},
        {"background 8 shows as 0", [](Console& c) { c.setColor(15, 8); }, 0x0F},
        {"banner colours", [](Console& c) { c.setColor(12, 4); }, 0x4C},
        {"blinking black", [](Console& c) { c.setColor(16, 0); }, 0x80},
        {"blinking light red on blue", [](Console& c) { c.setColor(28, 1); }, 0x9C},
        {"all bits", [](Console& c) { c.setColor(31, 15); }, 0xFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeTerminal terminal;
        Console fresh(terminal, terminal);
        c.colours(fresh);
        fresh.writeChar('x');
        EXPECT_EQ(fresh.screen().at(1, 1).attribute, c.attribute);
    }
}

TEST_F(ConsoleTest, SetColorLeavesTheScreenAlone) {
    console.printText("grey", LineEnd::None);
    const Screen before = console.screen();
    console.setColor(12, 4);
    EXPECT_EQ(console.screen(), before);
}

// ---------------------------------------------------------------------------
// clearScreen and the function-key label line.

TEST_F(ConsoleTest, ClearScreenBlanksEveryRowInTheColoursInForce) {
    markRows();
    console.setColor(14, 1);
    console.locate(12, 40);
    console.clearScreen();
    for (const Cell& cell : console.screen().cells()) ASSERT_EQ(cell, (Cell{' ', 0x1E}));
    expectPosition(1, 1);
    EXPECT_EQ(console.attribute().foreground, 14);
    EXPECT_EQ(console.attribute().background, 1);
}

TEST_F(ConsoleTest, LabelLineOnRow25WhileSwitchedOn) {
    markRows();
    console.toggleFunctionKeyLine();
    console.setColor(14, 1);
    console.clearScreen();
    EXPECT_EQ(rowText(console.screen(), 25),
              "1       2       3       4       5       6       7       8       9       10      ");
    for (int column = 1; column <= kColumns; ++column)
        ASSERT_EQ(console.screen().at(25, column).attribute, 0x1E) << column;
    EXPECT_EQ(rowTrimmed(console.screen(), 24), "");
    expectPosition(1, 1);

    expectIllegalFunctionCall([&] { console.locate(25, 1); });

    console.toggleFunctionKeyLine();
    console.locate(25, 1);
    console.clearScreen();
    EXPECT_EQ(rowText(console.screen(), 25), spaces(80));
}

// ---------------------------------------------------------------------------
// Texts.

TEST(ConsoleTextTest, UpperCaseChangesOnlyLowerCaseLetters) {
    EXPECT_EQ(Console::upperCase("abcxyz"), "ABCXYZ");
    EXPECT_EQ(Console::upperCase("`az{@AZ[09 q"), "`AZ{@AZ[09 Q");
    EXPECT_EQ(Console::upperCase(""), "");

    std::string everyByte;
    for (int code = 0; code < 256; ++code) everyByte.push_back(static_cast<char>(code));
    const std::string upper = Console::upperCase(everyByte);
    ASSERT_EQ(upper.size(), 256u);
    for (int code = 0; code < 256; ++code) {
        const int expected = code >= 'a' && code <= 'z' ? code - 32 : code;
        EXPECT_EQ(static_cast<unsigned char>(upper[code]), expected) << code;
    }
}

// ---------------------------------------------------------------------------
// Reading keys without waiting.

TEST_F(ConsoleTest, PollKeyReturnsWaitingKeysAndDropsCtrlBreakAndUnreportedKeys) {
    const Key ctrlBreak = Key::extendedKey(scan::CtrlBreak);
    struct Case {
        const char* name;
        std::vector<Key> typed;
        std::vector<std::string> reads;  // what successive reads return
    };
    Key altX = Key::extendedKey(45);
    altX.esc = EscPart::Leads;
    Key xAfterIt = Key::character('x');
    xAfterIt.esc = EscPart::Follows;
    const Case cases[] = {
        {"nothing waiting", {}, {""}},
        {"character", {Key::character('a')}, {"a", ""}},
        {"F1", {Key::extendedKey(scan::F1)}, {std::string{'\0', 59}, ""}},
        {"Ctrl+C is a character", {Key::character(3)}, {"\x03", ""}},
        {"Ctrl+Break alone", {ctrlBreak}, {"", ""}},
        {"Ctrl+Break then a key", {ctrlBreak, Key::character('x')}, {"x", ""}},
        {"two Ctrl+Breaks then Esc", {ctrlBreak, ctrlBreak, Key::character(27)}, {"\x1b", ""}},
        // Taken from the buffer, and that read returns nothing.
        {"a key without a code", {Key::nothing(), Key::character('x')}, {"", "x", ""}},
        {"text the code page lacks",
         {Key::beyond(typedBeyond(0x20AC)), Key::unkept()},
         {"", "", ""}},
        // The bytes that came with an Esc belong to the Alt key it read as.
        {"an Alt key and its bytes",
         {altX, xAfterIt, Key::character('y')},
         {std::string{'\0', 45}, "y", ""}},
        {"a modifier alone", {Key::unreported()}, {"", ""}},
        {"a modifier alone then a key", {Key::unreported(), Key::character('x')}, {"x", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeTerminal terminal;
        Console fresh(terminal, terminal);
        for (const Key& key : c.typed) terminal.type(key);
        for (const std::string& expected : c.reads) EXPECT_EQ(fresh.pollKey(), expected);
    }
}

TEST_F(ConsoleTest, WaitKeySkipsUnreportedKeysButKeepsCtrlBreak) {
    fake.type(Key::unreported());
    fake.type(Key::extendedKey(scan::CtrlBreak));
    fake.type(Key::unreported());
    fake.type(Key::character('y'));
    EXPECT_EQ(console.waitKey(), Key::extendedKey(scan::CtrlBreak));
    EXPECT_EQ(console.waitKey(), Key::character('y'));
}

// A line editor asks whether more typed keys follow before it shows one.
TEST_F(ConsoleTest, AModifierAloneBehindAKeyDoesNotCountAsAWaitingKey) {
    fake.type(Key::character('a'));
    fake.type(Key::unreported());
    EXPECT_EQ(console.waitKey(), Key::character('a'));
    EXPECT_FALSE(console.keyWaiting());
}

// ---------------------------------------------------------------------------
// Direct output of the endings.

TEST_F(ConsoleTest, DirectOutputOnTheScreenKeepsTheCellsColours) {
    console.setColor(14, 1);
    console.printText("colour", LineEnd::NewLine);
    console.setColor(7, 0);
    console.locate(1, 4);
    console.writeDirect("XY\r\nZ");
    EXPECT_EQ(rowTrimmed(console.screen(), 1), "colXYr");
    EXPECT_EQ(rowTrimmed(console.screen(), 2), "Z");
    for (int column = 1; column <= 6; ++column)
        EXPECT_EQ(console.screen().at(1, column).attribute, 0x1E) << column;
    EXPECT_EQ(console.screen().at(2, 1).attribute, 0x07);
    expectPosition(2, 2);
    EXPECT_TRUE(fake.redirected.empty());
}

TEST_F(ConsoleTest, DirectOutputIntoRedirectedStreamUsesPlainLineEnds) {
    fake.setConsoleFlags(true, false);
    console.printText("screen", LineEnd::None);
    const Screen before = console.screen();
    console.writeDirect("\r\nIllegal function call\r\n");
    console.writeDirect("*Break*");
    EXPECT_EQ(fake.redirected, "\nIllegal function call\n*Break*");
    EXPECT_EQ(console.screen(), before);
}

// ---------------------------------------------------------------------------
// Handing frames to the terminal.

TEST_F(ConsoleTest, PresentSendsNothingWhenNothingChanged) {
    console.locate(2, 1);
    console.printText("ScrSaver: 60 ", LineEnd::NewLine);
    console.present();
    const int sent = fake.presentCount;
    EXPECT_EQ(fake.presented, console.screen());

    console.present();
    EXPECT_EQ(fake.presentCount, sent) << "a second present with no change";

    // Rewriting the same text at the same place changes nothing either.
    console.setColor(7);
    console.locate(2, 1);
    console.printText("ScrSaver: 60 ", LineEnd::NewLine);
    console.present();
    EXPECT_EQ(fake.presentCount, sent) << "an identical rewrite";

    console.locate(2, 1);
    console.printText("ScrSaver: 59 ", LineEnd::NewLine);
    console.present();
    EXPECT_EQ(fake.presentCount, sent + 1);
    EXPECT_EQ(rowTrimmed(fake.presented, 2), "ScrSaver: 59");

    console.setCursorShape(CursorShape::Underline);
    console.present();
    EXPECT_EQ(fake.presentCount, sent + 2);
    EXPECT_EQ(fake.presentedCursor, CursorShape::Underline);
}

}  // namespace
}  // namespace vorsk
