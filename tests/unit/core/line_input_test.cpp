#include "core/line_input.h"

#include <gtest/gtest.h>

#include <new>
#include <random>
#include <string>
#include <vector>

#include "base/failure.h"
#include "core/console.h"
#include "core/line_editor.h"
#include "program/endings.h"
#include "support/fake_terminal.h"
#include "support/key_script.h"
#include "support/shown_text.h"

namespace vorsk {
namespace {

using namespace std::chrono_literals;
using testing::FakeTerminal;
using testing::keyScript;
using testing::rowTrimmed;
using testing::shown;

struct Prompt {
    FakeTerminal terminal;
    Console console{terminal, terminal};

    Prompt() { console.clearScreen(); }

    void type(const std::string& script) {
        for (Key key : keyScript(script)) terminal.type(key);
    }
    // Runs the prompt until the keys run out; what LineInput ended with.
    ProgramEnd askUntilEnd(std::string_view prompt = "->") {
        try {
            LineInput(console, prompt);
        } catch (const ProgramEnd& end) {
            return end;
        }
        ADD_FAILURE() << "the prompt returned";
        return {};
    }
    std::string row(int r) const { return rowTrimmed(console.screen(), r); }
    // Where the cursor was shown while the editor waited for the next key.
    std::pair<int, int> shownCursor() const {
        return {terminal.presented.row(), terminal.presented.column()};
    }
};

std::string xs(std::size_t n) { return std::string(n, 'x'); }

TEST(LineInput, AnswerIsReturnedAndOutputGoesOnBelow) {
    Prompt p;
    p.type("  abc   <Enter>");
    EXPECT_EQ(shown(LineInput(p.console, "->")), "abc");
    EXPECT_EQ(p.row(1), "->  abc");
    EXPECT_EQ(p.console.screen().row(), 2);
    EXPECT_EQ(p.console.screen().column(), 1);
}

TEST(LineInput, EmptyLineGivesEmptyAnswerWithoutReask) {
    Prompt p;
    p.type("<Enter>");
    EXPECT_EQ(shown(LineInput(p.console, "Wack me!")), "");
    EXPECT_EQ(p.row(1), "Wack me!");
    EXPECT_EQ(p.row(2), "");
    EXPECT_EQ(p.console.screen().row(), 2);
}

TEST(LineInput, ReaskLayout) {
    Prompt p;
    p.type("a,b<Enter>\"a,b\"<Enter>");
    EXPECT_EQ(shown(LineInput(p.console, "->")), "a,b");
    EXPECT_EQ(p.row(1), "->a,b");
    EXPECT_EQ(p.row(2), "");
    EXPECT_EQ(p.row(3), "Redo from start");
    EXPECT_EQ(p.row(4), "->\"a,b\"");
    EXPECT_EQ(p.console.screen().row(), 5);
}

TEST(LineInput, ReaskStartsWithAFreshLineAndOverwriteMode) {
    Prompt p;
    p.type("<Ins>\"abc\" x<Enter>");
    p.type("yz<Home>Q<Enter>");
    EXPECT_EQ(shown(LineInput(p.console, "->")), "Qz");
    EXPECT_EQ(p.row(4), "->Qz");
}

TypedText failOnRequest(TypedTextView answer) {
    if (answer == U"fail") throw std::bad_alloc();
    return TypedText(answer);
}

TEST(LineInput, OutOfStringSpaceAsksAgain) {
    Prompt p;
    p.type("fail<Enter>ok<Enter>");
    EXPECT_EQ(shown(LineInput(p.console, "->", failOnRequest)), "ok");
    EXPECT_EQ(p.row(1), "->fail");
    EXPECT_EQ(p.row(2), "");
    EXPECT_EQ(p.row(3), "Out of string space");
    EXPECT_EQ(p.row(4), "Redo from start");
    EXPECT_EQ(p.row(5), "->ok");
}

// A file on standard input gives the same bytes: a line feed does nothing,
// 27 erases, a carriage return accepts.
TEST(LineInput, BytesFromAFileMeanTheSameAsKeys) {
    Prompt p;
    p.terminal.setConsoleFlags(false, true);
    p.type("ab\nc\rxyz\x1bok\r");
    EXPECT_EQ(shown(LineInput(p.console, "->")), "abc");
    EXPECT_EQ(shown(LineInput(p.console, "->")), "ok");
    EXPECT_EQ(p.row(1), "->abc");
    EXPECT_EQ(p.row(2), "->ok");
}

// The answer is exactly what was typed: text the code page lacks is in it
// as typed, keys thrown away unseen leave no mark that spoils it later.
TEST(LineInput, TheAnswerIsWhatWasTyped) {
    struct Case {
        const char* keys;
        std::string answer;
        int bells;
    };
    const Case cases[] = {
        {"/tmp/x/<Ya>/lord2<Enter>", "/tmp/x/<U+044F>/lord2", 0},
        {"/tmp/x/<Unkept>/lord2<Enter>", "/tmp/x/<Unkept>/lord2", 0},
        {"g<Yu>me<Enter>", "g<U+904A>me", 0},
        {"game<Nothing><AltG><Enter>", "game", 1},
        {"/tmp/game<AltG><BS><BS>me<Enter>", "/tmp/game", 1},
        {"a<Euro>,b<Enter>game<Enter>", "game", 0},  // re-asked
    };
    for (const Case& c : cases) {
        Prompt p;
        p.type(c.keys);
        EXPECT_EQ(shown(LineInput(p.console, "->")), c.answer) << c.keys;
        EXPECT_EQ(p.terminal.bells, c.bells) << c.keys;
        EXPECT_FALSE(p.terminal.stalled) << c.keys;
    }
    Prompt p;
    p.type("lo");
    p.terminal.throwAwayAt(1s);
    for (Key key : keyScript("rd2<Enter>")) p.terminal.typeAt(2s, key);
    EXPECT_EQ(shown(LineInput(p.console, "->")), "lord2");
}

// An Esc that came with the next bytes erases the line, visibly, and the
// bytes start it afresh.
TEST(LineInput, AnEscWithTheNextCharacterErasesThenTypes) {
    Key escSlash = Key::nothing();
    escSlash.esc = EscPart::Leads;
    Key slash = Key::character('/');
    slash.esc = EscPart::Follows;
    Prompt p;
    p.type("game");
    p.terminal.type(escSlash);
    p.terminal.type(slash);
    p.type("tmp/g7");
    p.terminal.typeAt(1s, Key::character(13));
    EXPECT_EQ(shown(LineInput(p.console, "->")), "/tmp/g7");
    EXPECT_EQ(p.terminal.bells, 0);
    EXPECT_EQ(rowTrimmed(p.terminal.presented, 1), "->/tmp/g7");
}

// A typed character held back while a key without a code waited is placed
// when that key is read, not left until some later key.
TEST(LineInput, AKeyWithoutACodeLetsTheWaitingGroupBePlaced) {
    Prompt p;
    p.terminal.type(Key::character('a'));
    p.terminal.type(Key::nothing());
    p.terminal.typeAt(1s, Key::character(13));
    p.terminal.recordFrames = true;
    EXPECT_EQ(shown(LineInput(p.console, "->")), "a");
    bool shownBeforeEnter = false;
    for (const auto& frame : p.terminal.frames)
        if (frame.at < 1s && rowTrimmed(frame.screen, 1) == "->a") shownBeforeEnter = true;
    EXPECT_TRUE(shownBeforeEnter);
}

// Each key typed at the prompt, on its own, makes one frame, with the
// cursor shown where the next character goes: no frame with the cursor
// hidden comes between, which would make it flicker.
TEST(LineInput, OneFramePerKeyTyped) {
    Prompt p;
    p.terminal.recordFrames = true;
    p.terminal.typeAt(1s, Key::character('a'));
    p.terminal.typeAt(2s, Key::beyond(typedBeyond(0x0418)));
    p.terminal.typeAt(3s, Key::extendedKey(scan::Left));
    p.terminal.typeAt(4s, Key::character(13));
    LineInput(p.console, "->");
    for (const MonoTime at : {1s, 2s, 3s}) {
        std::vector<CursorShape> shapes;
        for (const auto& frame : p.terminal.frames)
            if (frame.at == at) shapes.push_back(frame.cursor);
        EXPECT_EQ(shapes, std::vector<CursorShape>{CursorShape::Underline}) << "at " << at.count();
    }
}

struct ScreenCase {
    const char* name;
    std::string keys;
    std::string row1, row2;
    std::pair<int, int> cursor;  // where it is shown while waiting
};

const ScreenCase kScreenCases[] = {
    {"Typing", "abc", "->abc", "", {1, 6}},
    {"AcrossTheRowEnd", xs(80), "->" + xs(78), "xx", {2, 3}},
    {"IntoColumn80MovesCursorDown", xs(78), "->" + xs(78), "", {2, 1}},
    {"LeftFromColumnOne", xs(80) + "<Left><Left><Left>", "->" + xs(78), "xx", {1, 80}},
    {"RightToColumnOne",
     xs(80) + "<Home><End><Left><Left><Left><Right>",
     "->" + xs(78),
     "xx",
     {2, 1}},
    {"OverwriteInMiddle", "abcdef<Left><Left><Left>XY<Left>", "->abcXYf", "", {1, 7}},
    {"InsertInMiddle", "abcdef<Home><Ins>XY", "->XYabcdef", "", {1, 5}},
    {"BackspaceLeavesNoStaleTail", "abcdef<Left><Left><BS><BS>", "->abef", "", {1, 5}},
    {"DeleteAcrossRows",
     "0123456789" + xs(80) + "<Home><Del><Del><Del>",
     "->3456789" + xs(71),
     xs(9),
     {1, 3}},
    {"EscBlanksTwoRows", xs(100) + "<Esc>", "->", "", {1, 3}},
    {"CtrlEndBlanksTheTail", xs(100) + "<Home><Right><CtrlEnd>", "->x", "", {1, 4}},
    {"InsertPushesOntoNextRow", xs(78) + "<Home><Ins>ab", "->ab" + xs(76), "xx", {1, 5}},
    {"ControlCharactersShowAsGlyphs", "<^A><^Z><^BS>", "->\x01\x1a\x7f", "", {1, 6}},
};

class LineInputScreen : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(LineInputScreen, ShowsTheLineAndCursor) {
    const ScreenCase& c = GetParam();
    Prompt p;
    p.type(c.keys);
    p.askUntilEnd();
    EXPECT_EQ(rowTrimmed(p.terminal.presented, 1), c.row1);
    EXPECT_EQ(rowTrimmed(p.terminal.presented, 2), c.row2);
    EXPECT_EQ(p.shownCursor(), c.cursor);
}

INSTANTIATE_TEST_SUITE_P(Table, LineInputScreen, ::testing::ValuesIn(kScreenCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(LineInputCursor, ShapeFollowsInsertModeAndHidesOnReturn) {
    struct ShapeCase {
        const char* keys;
        CursorShape shape;
    };
    const ShapeCase cases[] = {
        {"ab", CursorShape::Underline},
        {"ab<Ins>", CursorShape::HalfBlock},
        {"ab<Ins><Left>", CursorShape::Underline},
        {"ab<Ins><BS>", CursorShape::HalfBlock},
    };
    for (const auto& c : cases) {
        Prompt p;
        p.type(c.keys);
        p.askUntilEnd();
        EXPECT_EQ(p.terminal.presentedCursor, c.shape) << c.keys;
    }
    Prompt p;
    p.type("ab<Ins><Enter>");  // Enter itself writes nothing
    LineInput(p.console, "->");
    p.console.present();
    EXPECT_EQ(p.terminal.presentedCursor, CursorShape::Hidden);
}

TEST(LineInputScroll, TypingPastRow24ScrollsTheLineUp) {
    Prompt p;
    p.console.locate(23, 1);
    p.console.printText("above", LineEnd::NewLine);
    p.type(xs(100));
    p.askUntilEnd();
    EXPECT_EQ(p.row(22), "above");
    EXPECT_EQ(p.row(23), "->" + xs(78));
    EXPECT_EQ(p.row(24), xs(22));
    EXPECT_EQ(p.shownCursor(), (std::pair{24, 23}));
}

TEST(LineInputScroll, FillingRow24ScrollsToShowTheCursor) {
    Prompt p;
    p.console.locate(24, 1);
    p.type(xs(78) + "<Left><Right>");
    p.askUntilEnd();
    EXPECT_EQ(p.row(23), "->" + xs(78));
    EXPECT_EQ(p.row(24), "");
    EXPECT_EQ(p.shownCursor(), (std::pair{24, 1}));
}

TEST(LineInputScroll, PromptEndingInColumn80PutsTheCursorBelow) {
    Prompt p;
    p.console.locate(1, 79);
    p.type("a");
    p.askUntilEnd();
    EXPECT_EQ(p.row(1), std::string(78, ' ') + "->");
    EXPECT_EQ(p.row(2), "a");
}

struct EnterCase {
    const char* name;
    std::string keys;
    int nextRow;  // where output continues
};

// The next output starts on the row below the one the cursor stood on.
const EnterCase kEnterCases[] = {
    {"AtEndOfShortLine", "abc<Enter>", 2},
    {"InsideShortLine", "abc<Home><Enter>", 2},
    {"TextEndingInColumn80LeavesEmptyRow", xs(78) + "<Enter>", 3},
    {"AtEndOfTwoRowLine", xs(100) + "<Enter>", 3},
    {"OnFirstRowOfTwoRowLine", xs(100) + "<Home><Enter>", 2},
};

class LineInputEnter : public ::testing::TestWithParam<EnterCase> {};

TEST_P(LineInputEnter, NextOutputStartsBelowTheCursorRow) {
    Prompt p;
    p.type(GetParam().keys);
    LineInput(p.console, "->");
    EXPECT_EQ(p.console.screen().row(), GetParam().nextRow);
    EXPECT_EQ(p.console.screen().column(), 1);
}

INSTANTIATE_TEST_SUITE_P(Table, LineInputEnter, ::testing::ValuesIn(kEnterCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(LineInputKeys, BellsAndTheFunctionKeyLine) {
    Prompt p;
    p.type("<Up><F1>a<^T><Enter>");
    EXPECT_EQ(shown(LineInput(p.console, "->")), "a");
    EXPECT_EQ(p.terminal.bells, 1);
    EXPECT_TRUE(p.console.functionKeyLine());
    EXPECT_EQ(p.row(25), "");  // nothing shows until the next clear
    p.console.clearScreen();
    EXPECT_EQ(p.row(25).substr(0, 10), "1       2 ");
}

TEST(LineInputEndings, CtrlCWritesTheTextAndBreaksAfterIt) {
    for (const char* keys : {"abc<^C>", "abc<Home><^C>", "abc<Left><CtrlBreak>"}) {
        Prompt p;
        p.type(keys);
        const ProgramEnd end = p.askUntilEnd();
        EXPECT_EQ(end.kind, EndingKind::Break) << keys;
        finishProgram(p.console, end);
        EXPECT_EQ(p.row(1), "->abc*Break*") << keys;
        EXPECT_EQ(p.row(2), "Hit any key to return to system") << keys;
    }
}

TEST(LineInputEndings, EndOfRedirectedInputReportsError62AfterTheText) {
    Prompt p;
    p.terminal.setConsoleFlags(false, true);
    p.type("abc<Home>");
    p.terminal.endInputAfterScript();
    const ProgramEnd end = p.askUntilEnd();
    EXPECT_EQ(end.kind, EndingKind::FailureReport);
    EXPECT_EQ(end.code, FailureCode::InputPastEndOfFile);
    EXPECT_EQ(p.console.screen().column(), 6);  // moved to the end of the text
    finishProgram(p.console, end);
    EXPECT_EQ(p.row(1), "->abc");
    EXPECT_EQ(p.row(2), failureReportLine(FailureCode::InputPastEndOfFile, end.site));
    EXPECT_EQ(p.row(2).substr(0, 22), "Input past end of file");
}

// Random key streams, some keys arriving together: the line stays within
// its limits and the screen after the prompt always shows exactly the line.
std::vector<Key> randomKeys(std::mt19937& random, std::size_t count) {
    static const std::vector<Key> editing = keyScript(
        "<BS><Del><Left><Right><^\\><Home><End><CtrlLeft><CtrlRight><Ins><Tab><^J>"
        "<^T><Up><F1><Keypad5><NUL><^A><^BS><Nothing><Ya><Unkept>");
    // Rare, so that lines grow long enough to meet the limit.
    static const std::vector<Key> erasing = keyScript("<Esc><^U><CtrlEnd><^E>");
    std::uniform_int_distribution<int> permille(0, 999);
    std::uniform_int_distribution<int> printable(32, 255);
    std::uniform_int_distribution<std::size_t> pickEditing(0, editing.size() - 1);
    std::uniform_int_distribution<std::size_t> pickErasing(0, erasing.size() - 1);
    std::vector<Key> keys;
    for (std::size_t i = 0; i < count; ++i) {
        const int roll = permille(random);
        if (roll < 5)
            keys.push_back(erasing[pickErasing(random)]);
        else if (roll < 300)
            keys.push_back(editing[pickEditing(random)]);
        else
            keys.push_back(Key::character(static_cast<std::uint8_t>(printable(random))));
    }
    return keys;
}

// Keys that arrive in bursts: a wait delivers the next burst whole, a look
// finds nothing new, and after the last burst the input has ended.
class BurstPort final : public TerminalPort, public Clock {
public:
    explicit BurstPort(std::vector<std::vector<Key>> bursts) : bursts_(std::move(bursts)) {}
    void draw(const Screen&, CursorShape) override {}
    InputResult waitInput(std::optional<MonoTime> deadline, std::vector<Key>& keys) override {
        if (deadline) return {};
        if (next_ == bursts_.size()) return InputResult{true};
        keys = bursts_[next_++];
        return {};
    }
    void discardInput() override {}
    void bell() override {}
    bool inputIsConsole() const override { return false; }
    bool outputIsConsole() const override { return true; }
    void writeRedirectedOutput(std::string_view) override {}
    void restore(const Screen&) override {}
    TimeOfDay timeOfDay() const override { return {}; }
    MonoTime now() const override { return MonoTime{0}; }

private:
    std::vector<std::vector<Key>> bursts_;
    std::size_t next_ = 0;
};

TEST(LineInputProperty, RandomKeysKeepLineAndScreenInStep) {
    std::mt19937 random(1998);
    std::bernoulli_distribution together(0.5);
    for (int startRow : {1, 22, 24}) {
        for (int round = 0; round < 50; ++round) {
            const std::vector<Key> keys = randomKeys(random, 700);
            std::vector<std::vector<Key>> bursts;
            LineEditor model;
            for (std::size_t i = 0; i < keys.size(); ++i) {
                if (bursts.empty() || !together(random)) bursts.emplace_back();
                bursts.back().push_back(keys[i]);
            }
            for (const auto& burst : bursts) {
                for (std::size_t i = 0; i < burst.size(); ++i) {
                    model.feed(burst[i], isTypedCharacter(burst[i]) && i + 1 < burst.size());
                    ASSERT_LE(model.line().text.size(), kMaxLineLength);
                    ASSERT_LE(model.line().cursor, model.line().text.size());
                }
            }

            BurstPort port(bursts);
            Console console(port, port);
            console.clearScreen();
            console.locate(startRow, 1);
            try {
                LineInput(console, "->");
                FAIL() << "the prompt returned";
            } catch (const ProgramEnd& end) {
                ASSERT_EQ(end.code, FailureCode::InputPastEndOfFile);
            }

            // The cursor now stands right after the text.
            // One cell a character; beyond the code page, the cell's stand-in code.
            std::string shown = "->";
            for (char32_t c : model.line().text)
                shown.push_back(static_cast<char>(isCodePageCode(c) ? c : kBeyondCode));
            const Screen& screen = console.screen();
            const int end = (screen.row() - 1) * kColumns + screen.column() - 1;
            const int start = end - static_cast<int>(shown.size());
            ASSERT_GE(start, 0);
            for (int cell = 0; cell < kWindowBottom * kColumns; ++cell) {
                const int offset = cell - start;
                const char expected = offset >= 0 && offset < static_cast<int>(shown.size())
                                          ? shown[static_cast<std::size_t>(offset)]
                                          : ' ';
                ASSERT_EQ(
                    static_cast<char>(screen.at(cell / kColumns + 1, cell % kColumns + 1).code),
                    expected)
                    << "start row " << startRow << ", round " << round << ", cell " << cell;
            }
        }
    }
}

}  // namespace
}  // namespace vorsk
