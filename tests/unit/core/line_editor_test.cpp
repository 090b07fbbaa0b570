#include "core/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/key_script.h"
#include "support/shown_text.h"

namespace vorsk {
namespace {

using testing::keyScript;
using testing::shown;

struct Edited {
    EditLine line;
    int bells = 0;
};

// Every key alone, as at normal typing speed: nothing else waits.
Edited typeAlone(const std::string& script) {
    LineEditor editor;
    int bells = 0;
    for (Key key : keyScript(script)) bells += editor.feed(key, false).bells;
    return Edited{editor.line(), bells};
}

const std::string k255(255, 'a');
const std::string k250(250, 'a');

struct EditCase {
    const char* name;
    std::string keys;
    std::string line;
    std::size_t cursor;
    bool insert;
    int bells;
};

const EditCase kEditCases[] = {
    {"OverwriteTyping", "abc", "abc", 3, false, 0},
    {"OverwriteReplaces", "abcdef<Home>XY", "XYcdef", 2, false, 0},
    {"OverwriteRunsPastEnd", "abc<Left>XYZ", "abXYZ", 5, false, 0},
    {"InsertMovesTail", "abcdef<Home><Ins>XY", "XYabcdef", 2, true, 0},
    {"CtrlRTogglesInsert", "ab<Home><^R>X<^R>Y", "XYb", 2, false, 0},
    {"OverwriteAtLimitRefused", k255 + "bc", k255, 255, false, 2},
    {"InsertAtLimitRefusedAnywhere", k255 + "<Home><Right><Ins>b", k255, 1, true, 1},
    {"OverwriteInsideFullLine", k255 + "<Home>b", "b" + k255.substr(1), 1, false, 0},
    {"BackspaceInMiddle", "abc<Left><BS>", "ac", 1, false, 0},
    {"BackspaceAtIndexZeroDeletesUnder", "abc<Home><BS>", "bc", 0, false, 0},
    {"BackspaceOnEmptyLine", "<BS><^H>", "", 0, false, 0},
    {"CtrlHIsBackspace", "abc<^H>", "ab", 2, false, 0},
    {"DelUnderCursor", "abc<Home><Del>", "bc", 0, false, 0},
    {"DelAtEndDoesNothing", "abc<Del>", "abc", 3, false, 0},
    {"RightInsideMoves", "ab<Home><Right>", "ab", 1, false, 0},
    {"RightAtEndAddsSpace", "ab<Right>", "ab ", 3, false, 0},
    {"CtrlBackslashAtEndAddsSpace", "ab<^\\>", "ab ", 3, false, 0},
    {"RightAtEndOfFullLineRings", k255 + "<Right>", k255, 255, false, 1},
    {"LeftAtZero", "ab<Home><Left><^]>", "ab", 0, false, 0},
    {"HomeAndEnd", "abc<^K>X<End>Y<Home><^N>Z", "XbcYZ", 5, false, 0},
    {"TabAtZero", "<Tab>", std::string(8, ' '), 8, false, 0},
    {"TabAtThreeOverwrites", "abcdefghij<Home><Right><Right><Right><Tab>", "abc     ij", 8, false,
     0},
    {"TabAtEight", "abcdefgh<^I>", "abcdefgh" + std::string(8, ' '), 16, false, 0},
    {"TabInInsertMode", "abc<Home><Ins><Tab>", std::string(8, ' ') + "abc", 8, true, 0},
    {"TabPastLimitRefusedWhole", k250 + "<Tab>", k250, 250, false, 1},
    {"EscErasesAndLeavesInsert", "<Ins>abc<Esc>", "", 0, false, 0},
    {"CtrlUErases", "abc<^U>x", "x", 1, false, 0},
    {"CtrlEndErasesToEnd", "abcdef<Home><Right><Right><CtrlEnd>", "ab", 2, false, 0},
    {"CtrlEErasesToEnd", "abcdef<Left><^E>", "abcde", 5, false, 0},
    {"InsThenLeftClearsInsert", "ab<Ins><Left>", "ab", 1, false, 0},
    {"InsThenBackspaceKeepsInsert", "ab<Ins><BS>", "a", 1, true, 0},
    {"ControlCharactersPlaced", "<^A><^D><^O><^P><^Q><^S><^V><^W><^X><^Y><^Z><^BS>",
     "\x01\x04\x0f\x10\x11\x13\x16\x17\x18\x19\x1a\x7f", 12, false, 0},
    {"HighCharactersPlaced", "\x82\xff", "\x82\xff", 2, false, 0},
    {"NulIsKeptAsTheMarkOfNoCharacter", "a<NUL>b", "a<Unkept>b", 3, false, 0},
    {"CharacterBeyondTheCodePageIsOne", "ab<Ins><Ya>c<Left><Left><BS>", "a<U+044F>c", 1, false, 0},
    {"CtrlJDoesNothing", "ab<Ins><^J>", "ab", 2, false, 0},
    {"BellKeys",
     "ab<Ins><Up><Down><^6><^-><^G><^L><CtrlHome><CtrlPgDn><PgUp><PgDn><CtrlPgUp><ShiftTab>"
     "<CtrlTwo><CtrlPrtSc><ShiftF1><CtrlF5><AltF10><ShiftF11><CtrlF12><AltF12><AltQ><AltP>"
     "<AltA><AltL><AltZ><AltM><Alt1><Alt0><AltMinus><AltEquals>",
     "ab", 2, true, 30},
    {"SilentKeys", "ab<Ins><F1><F10><F11><F12><AltEnter><Keypad5><AltBS><CtrlUp><Nothing><^T>",
     "ab", 2, true, 0},
};

class LineEditorKeys : public ::testing::TestWithParam<EditCase> {};

TEST_P(LineEditorKeys, GiveLineCursorInsertAndBells) {
    const EditCase& c = GetParam();
    const Edited result = typeAlone(c.keys);
    EXPECT_EQ(shown(result.line.text), c.line);
    EXPECT_EQ(result.line.cursor, c.cursor);
    EXPECT_EQ(result.line.insert, c.insert);
    EXPECT_EQ(result.bells, c.bells);
}

INSTANTIATE_TEST_SUITE_P(Table, LineEditorKeys, ::testing::ValuesIn(kEditCases),
                         [](const auto& param) { return std::string(param.param.name); });

struct InsertCase {
    const char* key;
    bool insertAfter;
};

// What each key does to the insert flag when insert mode is on.
const InsertCase kInsertCases[] = {
    {"<Enter>", false},     {"<^M>", false},  {"<Esc>", false},      {"<^U>", false},
    {"<CtrlEnd>", false},   {"<^E>", false},  {"<Left>", false},     {"<^]>", false},
    {"<Right>", false},     {"<^\\>", false}, {"<Home>", false},     {"<^K>", false},
    {"<End>", false},       {"<^N>", false},  {"<CtrlLeft>", false}, {"<^B>", false},
    {"<CtrlRight>", false}, {"<^F>", false},  {"<^J>", false},       {"<Ins>", false},
    {"<^R>", false},        {"x", true},      {"<^A>", true},        {"<^BS>", true},
    {"<BS>", true},         {"<^H>", true},   {"<Del>", true},       {"<Tab>", true},
    {"<^I>", true},         {"<^T>", true},   {"<F1>", true},        {"<F12>", true},
    {"<Up>", true},         {"<^G>", true},   {"<AltQ>", true},      {"<Keypad5>", true},
    {"<Nothing>", true},    {"<Ya>", true},   {"<NUL>", true},
};

TEST(LineEditorInsertFlag, EachKeyKeepsOrClearsIt) {
    for (const auto& c : kInsertCases)
        EXPECT_EQ(typeAlone(std::string("ab<Home><Ins>") + c.key).line.insert, c.insertAfter)
            << c.key;
}

struct WordCase {
    const char* keys;
    std::size_t cursor;
};

// "ab_cd  e9": words ab, cd and e9; '_' and spaces separate them.
const WordCase kWordCases[] = {
    {"<CtrlLeft>", 7},
    {"<CtrlLeft><CtrlLeft>", 3},
    {"<CtrlLeft><CtrlLeft><^B>", 0},
    {"<CtrlLeft><CtrlLeft><CtrlLeft><CtrlLeft>", 0},
    {"<Home><CtrlRight>", 3},
    {"<Home><^F><CtrlRight>", 7},
    {"<Home><CtrlRight><CtrlRight><CtrlRight>", 9},
    {"<Left><Left><Left><Left><Left><CtrlLeft>", 3},   // from inside "cd"
    {"<Left><Left><Left><Left><Left><CtrlRight>", 7},  // from inside "cd"
    {"<Left><Left><Left><CtrlLeft>", 3},               // from a separator
};

TEST(LineEditorWords, MoveOverSeparatorsAndRuns) {
    for (const auto& c : kWordCases) {
        const Edited result = typeAlone(std::string("ab_cd  e9<Ins>") + c.keys);
        EXPECT_EQ(result.line.cursor, c.cursor) << c.keys;
        EXPECT_FALSE(result.line.insert) << c.keys;
        EXPECT_EQ(shown(result.line.text), "ab_cd  e9") << c.keys;
    }
}

TEST(LineEditorWords, AccentedLettersAndDigitsAreWhatTheyAre) {
    // 0x82 is not one of the word characters; digits are.
    EXPECT_EQ(typeAlone("a\x82"
                        "b<CtrlLeft>")
                  .line.cursor,
              2u);
    EXPECT_EQ(typeAlone("12 34<CtrlLeft>").line.cursor, 3u);
}

struct OutcomeCase {
    const char* keys;
    EditOutcome outcome;
    std::size_t cursor;
};

TEST(LineEditorOutcomes, EnterAcceptsAndBreakGoesToEnd) {
    const OutcomeCase cases[] = {
        {"abc<Home><Ins><Enter>", EditOutcome::Accepted, 0},
        {"abc<Left><^M>", EditOutcome::Accepted, 2},
        {"abc<Home><^C>", EditOutcome::Break, 3},
        {"abc<Left><CtrlBreak>", EditOutcome::Break, 3},
        {"abc<Left><^J>", EditOutcome::Editing, 2},
    };
    for (const auto& c : cases) {
        LineEditor editor;
        EditEffect last;
        for (Key key : testing::keyScript(c.keys)) last = editor.feed(key, false);
        EXPECT_EQ(last.outcome, c.outcome) << c.keys;
        EXPECT_EQ(editor.line().cursor, c.cursor) << c.keys;
        EXPECT_FALSE(editor.line().insert) << c.keys;
        EXPECT_EQ(shown(editor.line().text), "abc") << c.keys;
    }
}

TEST(LineEditorOutcomes, CtrlTAsksForTheFunctionKeyLineOnly) {
    LineEditor editor;
    for (Key key : keyScript("ab")) editor.feed(key, false);
    const EditEffect effect = editor.feed(testing::ctrl('T'), false);
    EXPECT_TRUE(effect.toggleFunctionKeyLine);
    EXPECT_FALSE(effect.redrawFrom);
    EXPECT_EQ(effect.outcome, EditOutcome::Editing);
}

struct RedrawCase {
    const char* keys;  // the last key's effect is checked
    std::optional<std::size_t> redrawFrom;
    std::size_t shrunk;
};

TEST(LineEditorRedraw, ReportsFirstChangedIndexAndShrink) {
    const RedrawCase cases[] = {
        {"abcdef<Left><Left>X", 4, 0},
        {"abcdef<Left><Left><Ins>X", 4, 0},
        {"abcdef<Left><Left><BS>", 3, 1},
        {"abcdef<Home><BS>", 0, 1},
        {"abcdef<Left><Left><Del>", 4, 1},
        {"abcdef<Left><Left><Esc>", 0, 6},
        {"abcdef<Left><Left><CtrlEnd>", 4, 2},
        {"abcdef<Left><Left><Enter>", 4, 0},  // the tail is written again
        {"abcdef<Left><Left>", std::nullopt, 0},
        {"abcdef<Up>", std::nullopt, 0},
        {"abcdef<Del>", std::nullopt, 0},
    };
    for (const auto& c : cases) {
        LineEditor editor;
        EditEffect last;
        for (Key key : keyScript(c.keys)) last = editor.feed(key, false);
        EXPECT_EQ(last.redrawFrom, c.redrawFrom) << c.keys;
        EXPECT_EQ(last.shrunk, c.shrunk) << c.keys;
    }
}

// Typed characters that arrive together are held and placed as one group.
TEST(LineEditorGroups, WaitingCharactersArePlacedTogether) {
    LineEditor editor;
    EXPECT_FALSE(editor.feed(Key::character('a'), true).redrawFrom);
    EXPECT_FALSE(editor.feed(Key::character('b'), true).redrawFrom);
    EXPECT_EQ(shown(editor.line().text), "");
    const EditEffect effect = editor.feed(Key::character('c'), false);
    EXPECT_EQ(effect.redrawFrom, 0u);
    EXPECT_EQ(shown(editor.line().text), "abc");
    EXPECT_EQ(editor.line().cursor, 3u);
}

TEST(LineEditorGroups, AGroupIsPlacedAtSixteenEvenWhenMoreWait) {
    LineEditor editor;
    for (int i = 0; i < 15; ++i) EXPECT_FALSE(editor.feed(Key::character('x'), true).redrawFrom);
    EXPECT_EQ(editor.feed(Key::character('x'), true).redrawFrom, 0u);
    EXPECT_EQ(shown(editor.line().text), std::string(16, 'x'));
}

TEST(LineEditorGroups, AGroupPastTheLimitIsDroppedWholeWithOneBell) {
    LineEditor editor;
    for (char c : k250) editor.feed(Key::character(static_cast<std::uint8_t>(c)), false);
    int bells = 0;
    for (int i = 0; i < 5; ++i) bells += editor.feed(Key::character('b'), true).bells;
    const EditEffect effect = editor.feed(Key::character('b'), false);
    EXPECT_EQ(bells + effect.bells, 1);
    EXPECT_FALSE(effect.redrawFrom);
    EXPECT_EQ(shown(editor.line().text), k250);
    EXPECT_EQ(editor.line().cursor, 250u);
}

TEST(LineEditorGroups, PendingGroupIsPlacedBeforeAnEditingKey) {
    LineEditor editor;
    for (Key key : keyScript("abcdef")) editor.feed(key, false);
    editor.feed(Key::character('x'), true);
    editor.feed(Key::character('y'), true);
    // The group lands at index 6 first; Home then acts on the longer line.
    const EditEffect effect = editor.feed(testing::namedKey("Home"), false);
    EXPECT_EQ(shown(editor.line().text), "abcdefxy");
    EXPECT_EQ(editor.line().cursor, 0u);
    EXPECT_EQ(effect.redrawFrom, 6u);
}

TEST(LineEditorGroups, ShrinkIsMeasuredAgainstTheShownLine) {
    LineEditor editor;
    for (Key key : keyScript("abcdef")) editor.feed(key, false);
    editor.feed(Key::character('x'), true);  // never shown
    const EditEffect effect = editor.feed(Key::character(27), false);
    EXPECT_EQ(shown(editor.line().text), "");
    EXPECT_EQ(effect.redrawFrom, 0u);
    EXPECT_EQ(effect.shrunk, 6u);
}

// Text the code page lacks is kept as typed, one character each, and
// counts toward the 255 like any other; bytes that made no character are
// kept as their mark, never dropped, so the line is never a shorter one.
TEST(LineEditorBeyondTheCodePage, KeepsWhatWasTyped) {
    struct Case {
        std::string keys;
        std::string line;
        int bells;
    };
    const Case cases[] = {
        {"g<Yu>me", "g<U+904A>me", 0},
        {"cafe<Acute>", "cafe<U+0301>", 0},
        {"a<Euro><Ya><Left><Del>", "a<U+20AC>", 0},
        {"/x/<Unkept>/lord2", "/x/<Unkept>/lord2", 0},
        {"ab<Nothing><F1><AltEnter>", "ab", 0},
        {"ab<Up>", "ab", 1},
        {k255 + "<Ya>", k255, 1},
        {std::string(254, 'a') + "<Ya>", std::string(254, 'a') + "<U+044F>", 0},
        {"<Ya><Ya> x<CtrlLeft><CtrlLeft><Del>", "<U+044F> x", 0},
    };
    for (const Case& c : cases) {
        const Edited result = typeAlone(c.keys);
        EXPECT_EQ(shown(result.line.text), c.line) << c.keys;
        EXPECT_EQ(result.bells, c.bells) << c.keys;
    }
}

// An Alt key that came as ESC with bytes that made no sequence is Esc at a
// prompt (its bytes follow as keys of their own); every other key is itself.
TEST(LineEditorKeys, AnEscWithOtherBytesIsEscAtAPrompt) {
    Key altF = Key::extendedKey(33);
    altF.esc = EscPart::Leads;
    Key altEnter = Key::nothing();
    altEnter.esc = EscPart::Leads;
    Key follower = Key::character('f');
    follower.esc = EscPart::Follows;
    struct Case {
        const char* what;
        Key key;
        Key read;
    };
    const Case cases[] = {
        {"Esc and f", altF, Key::character(27)},
        {"Esc and Enter", altEnter, Key::character(27)},
        {"the f after it", follower, Key::character('f')},
        {"a keyboard's own Alt+F", Key::extendedKey(33), Key::extendedKey(33)},
        {"keypad 5", Key::nothing(), Key::nothing()},
    };
    for (const Case& c : cases) EXPECT_EQ(promptKey(c.key), c.read) << c.what;
}

TEST(LineEditorBeyondTheCodePage, JoinsTheWaitingGroup) {
    LineEditor editor;
    editor.feed(Key::character('a'), true);
    editor.feed(Key::beyond(typedBeyond(0x044F)), true);
    const EditEffect effect = editor.feed(Key::character('b'), false);
    EXPECT_EQ(shown(editor.line().text), "a<U+044F>b");
    EXPECT_EQ(effect.redrawFrom, 0u);
    EXPECT_EQ(effect.bells, 0);
}

// A paste longer than the line: whole groups past the limit are refused,
// and a shorter last group that still fits is placed.
TEST(LineEditorRefusals, APasteThatOverrunsTheLineLosesWholeGroups) {
    LineEditor editor;
    for (char c : std::string(240, 'a'))
        editor.feed(Key::character(static_cast<std::uint8_t>(c)), false);
    const std::string paste = std::string(16, 'b') + "cde";
    int bells = 0;
    for (std::size_t i = 0; i < paste.size(); ++i)
        bells +=
            editor.feed(Key::character(static_cast<std::uint8_t>(paste[i])), i + 1 < paste.size())
                .bells;
    EXPECT_EQ(shown(editor.line().text), std::string(240, 'a') + "cde");
    EXPECT_EQ(bells, 1);
}

}  // namespace
}  // namespace vorsk
