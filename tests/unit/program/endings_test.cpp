// The ways the program ends: the failure report, the break ending, the
// prompt for a key, the exit status, and the closing banner left on the
// screen when the terminal is given back.
#include <gtest/gtest.h>

#include <string>

#include "base/failure.h"
#include "core/app_context.h"
#include "core/console.h"
#include "operations/information_pages.h"
#include "program/endings.h"
#include "program/start_up.h"
#include "support/fake_terminal.h"

namespace vorsk {
namespace {

using namespace std::chrono_literals;
using testing::FakeTerminal;
using testing::rowText;
using testing::rowTrimmed;

// The three spaces after the module name are part of the compared text.
constexpr const char* kReport = "Illegal function call in module KRALTH   at address 1000:0005";
constexpr const char* kHitAnyKey = "Hit any key to return to system";

ProgramEnd failure(FailureCode code, FailureSite site) {
    return ProgramEnd{EndingKind::FailureReport, code, site, {}};
}
ProgramEnd ending(EndingKind kind) { return ProgramEnd{kind, {}, {}, {}}; }

class EndingsTest : public ::testing::Test {
protected:
    void expectPosition(const Screen& screen, int row, int column) {
        EXPECT_EQ(screen.row(), row);
        EXPECT_EQ(screen.column(), column);
    }

    // Serves as both terminal and clock, so each wait for a key moves the time that the tests read
    // back; declared first because console is built on it.
    FakeTerminal fake;
    Console console{fake, fake};
};

// The site picks the end of the address: CommandStart gives 0005, InputPastEnd 0006.
TEST(FailureReportLineTest, NamesMessageModuleAndLocation) {
    EXPECT_EQ(failureReportLine(FailureCode::IllegalFunctionCall, FailureSite::CommandStart),
              kReport);
    EXPECT_EQ(failureReportLine(FailureCode::InputPastEndOfFile, FailureSite::InputPastEnd),
              "Input past end of file in module KRALTH   at address 1000:0006");
}

// The table is kept by hand, so a new failure code is covered only once it has a row here.
TEST(FailureMessageTest, EveryCodeHasItsText) {
    struct Case {
        FailureCode code;
        const char* text;
    };
    const Case cases[] = {
        {FailureCode::IllegalFunctionCall, "Illegal function call"},
        {FailureCode::OutOfMemory, "Out of memory"},
        {FailureCode::OutOfStringSpace, "Out of string space"},
        {FailureCode::DeviceTimeout, "Device timeout"},
        {FailureCode::DeviceFault, "Device fault"},
        {FailureCode::OutOfPaper, "Out of paper"},
        {FailureCode::DeviceIoError, "Device I/O error"},
        {FailureCode::InputPastEndOfFile, "Input past end of file"},
        {FailureCode::DeviceUnavailable, "Device unavailable"},
        {FailureCode::PermissionDenied, "Permission denied"},
        {FailureCode::DiskNotReady, "Disk not ready"},
        {FailureCode::DiskMediaError, "Disk-media error"},
    };
    for (const auto& c : cases) EXPECT_EQ(failureMessage(c.code), c.text);
    EXPECT_EQ(fatalMessage(FatalFailure::RequiresDos210), "Requires DOS 2.10 or later");
    EXPECT_EQ(fatalMessage(FatalFailure::MemoryArenaError), "DOS memory-arena error");
    EXPECT_EQ(fatalMessage(FatalFailure::FarHeapCorrupt), "Far heap corrupt");
}

// Below the last printed row: an empty row, the report, an empty row, the
// prompt; only a key pressed after the short wait answers it.
TEST_F(EndingsTest, FailureReportOnTheScreenWithPromptForKey) {
    // Printing on row 5 leaves the cursor on row 6, which stays empty; hence the report on row 7
    // and the prompt on row 9.
    console.locate(5, 1);
    console.printText("Uninstalling....", LineEnd::NewLine);
    fake.type("z");                          // typed before the failure
    fake.typeAt(50ms, Key::character('y'));  // during the short wait
    fake.typeAt(2s, Key::character('k'));    // the answer
    fake.typeAt(3s, Key::character('l'));    // never read
    const int status = finishProgram(
        console, failure(FailureCode::IllegalFunctionCall, FailureSite::CommandStart));

    EXPECT_EQ(status, 1);
    // The fake clock stands at the key that ended the last wait: an earlier time would mean that
    // "z" or "y" was taken, 3s that "k" was missed.
    EXPECT_EQ(fake.now(), 2s) << "answered by the key after the wait";
    // Both present and restore fill the presented screen, so this makes sure the terminal was
    // given back before the rows are read.
    ASSERT_TRUE(fake.restored);
    const Screen& shown = fake.presented;
    EXPECT_EQ(rowTrimmed(shown, 5), "Uninstalling....");
    EXPECT_EQ(rowTrimmed(shown, 6), "");
    EXPECT_EQ(rowTrimmed(shown, 7), kReport);
    EXPECT_EQ(rowTrimmed(shown, 8), "");
    EXPECT_EQ(rowTrimmed(shown, 9), kHitAnyKey);
    EXPECT_EQ(rowTrimmed(shown, 10), "");
    expectPosition(shown, 10, 1);
    EXPECT_TRUE(fake.redirected.empty());
}

TEST_F(EndingsTest, ReportTakesTheColoursAlreadyOnTheScreen) {
    // Attributes hold the background in the high half: 14 on 1 is 0x1E. The colour 7 on 0, set
    // after the clearing, would show as 0x07 if the report used it.
    console.setColor(14, 1);
    console.clearScreen();
    console.setColor(7, 0);
    fake.typeAt(1s, Key::character('k'));
    finishProgram(console, failure(FailureCode::OutOfMemory, FailureSite::CommandStart));
    // Clearing puts the cursor on row 1, which stays empty above the report.
    EXPECT_EQ(rowTrimmed(fake.presented, 2),
              "Out of memory in module KRALTH   at address 1000:0005");
    for (const Cell& cell : fake.presented.cells()) ASSERT_EQ(cell.attribute, 0x1E);
}

// The break ending: "*Break*" straight after the typed text, the prompt on
// the next row, no report.
TEST_F(EndingsTest, BreakFollowsTheTypedText) {
    console.locate(21, 1);
    // No line end, so the cursor stays behind "->abc" and "*Break*" joins it on row 21.
    console.printText("->abc", LineEnd::None);
    // Typed before the break, so it must not answer the prompt; the clock at 1s shows that "k"
    // did.
    fake.type("q");
    fake.typeAt(1s, Key::character('k'));
    EXPECT_EQ(finishProgram(console, ending(EndingKind::Break)), 0);
    EXPECT_EQ(fake.now(), 1s);
    EXPECT_EQ(rowTrimmed(fake.presented, 21), "->abc*Break*");
    EXPECT_EQ(rowTrimmed(fake.presented, 22), kHitAnyKey);
    // Row 20 still empty shows that the typed text did not scroll up.
    EXPECT_EQ(rowTrimmed(fake.presented, 20), "");
    expectPosition(fake.presented, 23, 1);
}

// Each ending's status, and whether it asks for a key, with both standard
// input and output on the terminal.
TEST(EndingKindsTest, StatusAndPromptForEachEnding) {
    struct Case {
        const char* name;
        ProgramEnd end;
        int status;
        bool prompts;
    };
    const Case cases[] = {
        {"normal", ending(EndingKind::Normal), 0, false},
        {"quiet", ending(EndingKind::Quiet), 0, false},
        {"failure report", failure(FailureCode::DiskNotReady, FailureSite::CommandStart), 1, true},
        {"fatal", ProgramEnd{EndingKind::Fatal, {}, {}, FatalFailure::FarHeapCorrupt}, 1, false},
        {"break", ending(EndingKind::Break), 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeTerminal fake;
        Console console(fake, fake);
        // Scripted for the endings without a prompt too: a wait would take it and move the clock
        // to 1s, where 0s is expected.
        fake.typeAt(1s, Key::character('k'));
        EXPECT_EQ(finishProgram(console, c.end), c.status);
        EXPECT_TRUE(fake.restored);
        bool promptShown = false;
        // Looks through all rows, because the prompt's row depends on what the ending printed
        // above it.
        for (int row = 1; row <= kRows; ++row)
            promptShown |= rowTrimmed(fake.presented, row) == kHitAnyKey;
        EXPECT_EQ(promptShown, c.prompts);
        EXPECT_EQ(fake.now(), c.prompts ? 1s : 0s) << "waited for a key";
    }
}

// Standard output redirected: the report goes into the stream with plain
// line ends, the screen is left alone, and no key is asked for. Standard
// input redirected: the report is on the screen, still without the prompt.
TEST(RedirectedEndingsTest, ReportWithoutPrompt) {
    struct Case {
        const char* name;
        bool inputIsConsole, outputIsConsole;
        ProgramEnd end;
        std::string stream;
        const char* row3;
    };
    // The report and the fatal text come with a line end on either side, "*Break*" with none.
    const Case cases[] = {
        {"output redirected", true, false,
         failure(FailureCode::IllegalFunctionCall, FailureSite::CommandStart),
         std::string("\n") + kReport + "\n", "before"},
        {"fatal into the stream", true, false,
         ProgramEnd{EndingKind::Fatal, {}, {}, FatalFailure::RequiresDos210},
         "\nRequires DOS 2.10 or later\n", "before"},
        {"break into the stream", true, false, ending(EndingKind::Break), "*Break*", "before"},
        {"input redirected", false, true,
         failure(FailureCode::InputPastEndOfFile, FailureSite::InputPastEnd), "",
         "Input past end of file in module KRALTH   at address 1000:0006"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeTerminal fake;
        fake.setConsoleFlags(c.inputIsConsole, c.outputIsConsole);
        fake.typeAt(1s, Key::character('k'));
        Console console(fake, fake);
        // Goes to the screen in each case, so it must be missing from the expected stream. On the
        // screen it takes row 1, row 2 stays empty and the report lands on row 3.
        console.printText("before", LineEnd::NewLine);
        finishProgram(console, c.end);
        EXPECT_EQ(fake.redirected, c.stream);
        EXPECT_EQ(fake.now(), 0s) << "no prompt for a key";
        EXPECT_EQ(rowTrimmed(fake.presented, 1), "before");
        EXPECT_EQ(rowTrimmed(fake.presented, c.outputIsConsole ? 3 : 1),
                  c.outputIsConsole ? c.row3 : "before");
        for (int row = 1; row <= kRows; ++row)
            EXPECT_NE(rowTrimmed(fake.presented, row), kHitAnyKey);
        EXPECT_TRUE(fake.restored);
    }
}

// ---------------------------------------------------------------------------
// The closing banner and the normal end.

void expectClosingBanner(const FakeTerminal& fake) {
    // ASSERT leaves only this function, so a caller goes on after a failure here.
    ASSERT_TRUE(fake.restored);
    const Screen& shown = fake.presented;
    EXPECT_EQ(rowTrimmed(shown, 1), "Vorskaldreach v1.50 Util");
    EXPECT_EQ(rowTrimmed(shown, 2), "ZaRGoTHiK Softwarez...");
    // Checks the length only, after trailing spaces are cut.
    EXPECT_EQ(rowTrimmed(shown, 3).size(), 41u) << "the rights notice";
    for (int row = 4; row <= kRows; ++row) EXPECT_EQ(rowTrimmed(shown, row), "") << row;
    for (const Cell& cell : shown.cells()) ASSERT_EQ(cell.attribute, 0x07);
    EXPECT_EQ(shown.row(), 4);
    EXPECT_EQ(shown.column(), 1);
}

// The banner ends the program by throwing. Should it return instead, finishProgram is not run, the
// terminal is not given back, and expectClosingBanner fails on its first check; so the test needs
// no separate check for the throw.
TEST_F(EndingsTest, ClosingBannerEndsNormally) {
    AppContext app{console};
    console.printText("old text", LineEnd::NewLine);
    try {
        showClosingBanner(app);
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.kind, EndingKind::Normal);
        EXPECT_EQ(finishProgram(console, end), 0);
    }
    expectClosingBanner(fake);
}

TEST(QuitTest, QuittingLeavesTheBannerAndAsksForNoKey) {
    // 27 is the Escape key, which quits like q in either case.
    for (std::uint8_t key : {std::uint8_t{'q'}, std::uint8_t{'Q'}, std::uint8_t{27}}) {
        SCOPED_TRACE(static_cast<int>(key));
        FakeTerminal fake;
        Console console(fake, fake);
        AppContext app{console};
        fake.typeAt(1s, Key::character(key));
        // A second key is at hand, so that a wait after the banner would end at 5s and show in the
        // clock.
        fake.typeAt(5s, Key::character('k'));
        EXPECT_EQ(runProgram(app), 0);
        EXPECT_EQ(fake.now(), 1s) << "no key waited for after the banner";
        expectClosingBanner(fake);
    }
}

TEST(QuitTest, EmptyRedirectedInputEndsQuietlyOnTheOptionScreen) {
    FakeTerminal fake;
    fake.setConsoleFlags(false, true);
    // With no keys scripted, the first wait reports the end of input at once, and the program ends
    // with status 0 and no failure report.
    fake.endInputAfterScript();
    Console console(fake, fake);
    AppContext app{console};
    EXPECT_EQ(runProgram(app), 0);
    EXPECT_TRUE(fake.restored);
    // Only trailing spaces are trimmed, so the 29 in front of the option, which put it in column
    // 30, have to be given.
    EXPECT_EQ(rowTrimmed(fake.presented, 7), std::string(29, ' ') + "<A> About Author");
    EXPECT_TRUE(fake.redirected.empty());
}

}  // namespace
}  // namespace vorsk
