/*
 * Runs the about and contact screens against a fake terminal and checks what is left on the
 * simulated screen. A test builds a Page, whose constructor dirties the screen, queues the keys
 * the closing prompt will read, calls the page function and then inspects trimmed rows. The keys
 * must be queued before the call, because the page function returns after its prompt has been
 * answered. Most fixed wording is checked by length and indent, and the board details by comparing
 * the two pages with each other.
 */
#include "operations/information_pages.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "base/failure.h"
#include "core/app_context.h"
#include "core/console.h"
#include "support/fake_terminal.h"

namespace vorsk {
namespace {

using testing::FakeTerminal;
using testing::rowTrimmed;

struct Page {
    FakeTerminal terminal;
    // Members are initialized in declaration order: the console is built from the terminal and the
    // app from the console, so these three must keep their order.
    Console console{terminal, terminal};
    AppContext app{console};

    Page() {
        // Left over from the screen before; the page must clear it.
        for (int row = 1; row <= kWindowBottom; ++row) {
            console.locate(row, 1);
            console.printText("left over", LineEnd::None);
        }
    }
    std::string row(int r) const { return rowTrimmed(console.screen(), r); }
};

struct RowShape {
    int row;
    std::size_t length;
    std::size_t leadingSpaces;
    const char* text;  // nullptr where only the role and length are fixed
};

void expectRows(const Page& page, std::initializer_list<RowShape> rows) {
    for (const RowShape& shape : rows) {
        SCOPED_TRACE("row " + std::to_string(shape.row));
        const std::string text = page.row(shape.row);
        // A null text skips this comparison and leaves the length and indent checks to describe
        // the row.
        if (shape.text) {
            EXPECT_EQ(text, shape.text);
        }
        EXPECT_EQ(text.size(), shape.length);
        // A blank row has no non-space character, so the search gives npos and leadingSpaces is
        // not looked at when length is 0.
        EXPECT_EQ(text.find_first_not_of(' '),
                  shape.length ? shape.leadingSpaces : std::string::npos);
    }
}

bool isPhoneNumber(const std::string& text) {
    // The size test comes first, so the indexes used here and in the loop stay in range.
    if (text.size() != 12 || text[3] != '.' || text[7] != '.') return false;
    for (std::size_t i : {0, 1, 2, 4, 5, 6, 8, 9, 10, 11})
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    // Accepted text has the shape ddd.ddd.dddd, twelve characters in all.
    return true;
}

TEST(AboutScreen, RowsHaveTheirLengthsAndIndents) {
    Page page;
    page.terminal.type("\r");
    showAboutScreen(page.app);
    expectRows(page, {
                         {1, 14, 1, nullptr},    {2, 0, 0, ""},
                         {3, 71, 2, nullptr},    {4, 75, 1, nullptr},
                         {5, 60, 1, nullptr},    {6, 0, 0, ""},
                         {7, 75, 1, nullptr},    {8, 79, 1, nullptr},
                         {9, 52, 1, nullptr},    {10, 0, 0, ""},
                         {11, 65, 1, nullptr},   {12, 71, 1, nullptr},
                         {13, 69, 1, nullptr},   {14, 7, 1, nullptr},
                         {15, 0, 0, ""},         {16, 67, 1, nullptr},
                         {17, 63, 1, nullptr},   {18, 0, 0, ""},
                         {19, 0, 0, ""},         {20, 23, 0, "Basicly thats it!.. Cya"},
                         {21, 8, 0, "Wack me!"}, {22, 0, 0, ""},
                         {24, 0, 0, ""},
                     });
    EXPECT_EQ(page.row(1).back(), ':');
    // The prompt stands on row 21, so the Enter that answers it leaves the cursor on row 22.
    EXPECT_EQ(page.console.screen().row(), 22);  // back to the option screen from here
}

TEST(ContactScreen, RowsHaveTheirLengthsAndTexts) {
    Page page;
    page.terminal.type("\r");
    showContactScreen(page.app);
    expectRows(page, {
                         {1, 12, 0, "Reaching Me?"},
                         {2, 0, 0, ""},
                         {3, 21, 0, nullptr},
                         {4, 20, 0, nullptr},
                         {5, 0, 0, ""},
                         {6, 25, 0, nullptr},
                         {7, 0, 0, ""},
                         {8, 32, 0, nullptr},
                         {9, 0, 0, ""},
                         {10, 11, 0, "Press a Key"},
                         {11, 0, 0, ""},
                         {24, 0, 0, ""},
                     });
    EXPECT_NE(page.row(3).find('@'), std::string::npos);
    EXPECT_NE(page.row(4).find('@'), std::string::npos);
    // Row 6 is 25 characters: a 12-character board name, this space at index 12, and the
    // 12-character number from index 13.
    EXPECT_EQ(page.row(6)[12], ' ');
    EXPECT_TRUE(isPhoneNumber(page.row(6).substr(13)));
    EXPECT_EQ(page.row(8).substr(0, 10), "Web SiTe! ");
}

// The board, its number and the web address are the same on both pages.
TEST(InformationPages, AgreeOnBoardNumberAndWebAddress) {
    Page about, contact;
    about.terminal.type("\r");
    contact.terminal.type("\r");
    showAboutScreen(about.app);
    showContactScreen(contact.app);
    const std::string board = contact.row(6).substr(0, 12);
    const std::string number = contact.row(6).substr(13);
    const std::string web = contact.row(8).substr(10);
    EXPECT_NE(about.row(4).find(board), std::string::npos);
    EXPECT_NE(about.row(4).find(number), std::string::npos);
    // Row 8 of the contact page has 32 characters, 10 of them the label, so the address has 22. It
    // closes the 63-character row 17 here, starting at index 41.
    EXPECT_EQ(about.row(17).substr(63 - 22), web);
}

TEST(InformationPages, TypingStartsRightAfterThePrompt) {
    Page about, contact;
    about.terminal.type("abc\r");
    contact.terminal.type("x\r");
    showAboutScreen(about.app);
    showContactScreen(contact.app);
    EXPECT_EQ(about.row(21), "Wack me!abc");
    EXPECT_EQ(contact.row(10), "Press a Keyx");
}

TEST(InformationPages, ACommaIsAskedAgainBelowThePage) {
    Page page;
    // The first Enter submits "a,b", which is refused; the second answers the repeated prompt with
    // an empty line and lets the page return.
    page.terminal.type("a,b\r\r");
    showContactScreen(page.app);
    EXPECT_EQ(page.row(9), "");
    EXPECT_EQ(page.row(10), "Press a Keya,b");
    EXPECT_EQ(page.row(11), "");
    EXPECT_EQ(page.row(12), "Redo from start");
    EXPECT_EQ(page.row(13), "Press a Key");
    EXPECT_EQ(page.row(8).substr(0, 10), "Web SiTe! ");
}

TEST(InformationPages, CtrlCEndsTheProgramInsteadOfReturning) {
    Page page;
    page.terminal.type("ab\x03");
    try {
        showAboutScreen(page.app);
        // FAIL returns from the test at once, so the row check below runs just when the page ended
        // by throwing.
        FAIL() << "the page returned";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.kind, EndingKind::Break);
    }
    EXPECT_EQ(page.row(21), "Wack me!ab");
}

}  // namespace
}  // namespace vorsk
