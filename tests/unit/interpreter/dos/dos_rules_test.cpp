#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text_screen.h"
#include "interpreter/dos/dos_rules.h"

namespace vorsk::cmd {
namespace {

struct TailCase {
    std::string words;
    std::string tail;
    TailProblem problem;
};

void PrintTo(const TailCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.words); }

class DosTailOf : public ::testing::TestWithParam<TailCase> {};

TEST_P(DosTailOf, IsWhatDosWouldPassOrRefused) {
    const DosTail tail = dosTail(GetParam().words);
    EXPECT_EQ(tail.problem, GetParam().problem);
    EXPECT_EQ(tail.text, GetParam().tail);
}

INSTANTIATE_TEST_SUITE_P(
    Words, DosTailOf,
    ::testing::Values(TailCase{"", "", TailProblem::None},
                      TailCase{"Vorskl", " Vorskl", TailProblem::None},
                      TailCase{"/Q  two\twords", " /Q  two\twords", TailProblem::None},
                      TailCase{"50% \"quoted words\"", " 50% \"quoted words\"", TailProblem::None},
                      TailCase{std::string(125, 'x'), " " + std::string(125, 'x'),
                               TailProblem::None},
                      TailCase{std::string(126, 'x'), "", TailProblem::TooLong},
                      TailCase{"\"a|b\"", "", TailProblem::Character},
                      TailCase{"\"a>b\"", "", TailProblem::Character},
                      TailCase{"\"<b\"", "", TailProblem::Character},
                      TailCase{"\"unpaired", "", TailProblem::Character},
                      TailCase{"bell\x07", "", TailProblem::Character}));

TEST(RunBatch, RunsTheCopyWithItsTailThenTheMirrorRecordsItsExitCode) {
    const std::string batch = runBatch("D:\\IGM.COM", ProgramKind::DosExecutable, " Vorskl 50%",
                                       DosOutput::File, "Z:\\COMMAND.COM");
    // Nothing between the program and the mirror's last run, which takes
    // the code DOS keeps of the program that ended last.
    EXPECT_EQ(batch,
              "@ECHO OFF\r\nD:\\VMIRROR.COM D:\\SCREEN.BIN\r\n"
              "D:\\IGM.COM Vorskl 50%%>D:\\OUT.TXT\r\n"
              "D:\\VMIRROR.COM /S D:\\STATUS.TXT\r\n");
}

TEST(RunBatch, StandardOutputGoesWhereItWouldOnAPc) {
    const std::vector<std::pair<DosOutput, std::string>> cases = {
        {DosOutput::Screen, "D:\\IGM.COM\r\n"},
        {DosOutput::Discarded, "D:\\IGM.COM>NUL\r\n"},
        {DosOutput::File, "D:\\IGM.COM>D:\\OUT.TXT\r\n"},
    };
    for (const auto& [output, line] : cases) {
        const std::string batch =
            runBatch("D:\\IGM.COM", ProgramKind::DosExecutable, "", output, "Z:\\COMMAND.COM");
        EXPECT_NE(batch.find("SCREEN.BIN\r\n" + line), std::string::npos) << line;
    }
}

TEST(RunBatch, RunsABatchFileInASecondShellNamedInFullSoThatItsOutputIsCaught) {
    // By its absolute name: a COMMAND.* on the current drive is never the shell.
    const std::string batch =
        runBatch("C:\\SETUP.BAT", ProgramKind::DosBatch, "", DosOutput::File, "Z:\\COMMAND.COM");
    EXPECT_NE(batch.find("\r\nZ:\\COMMAND.COM /C C:\\SETUP.BAT>D:\\OUT.TXT\r\n"), std::string::npos)
        << batch;
}

TEST(DosFileName, KeepsAnEightThreeNameInCapitalsAndReplacesAnyOther) {
    const std::vector<std::tuple<std::string, ProgramKind, std::string>> cases = {
        {"igm.com", ProgramKind::DosExecutable, "IGM.COM"},
        {"Indexall.exe", ProgramKind::DosExecutable, "INDEXALL.EXE"},
        {"setup.bat", ProgramKind::DosBatch, "SETUP.BAT"},
        {"indexall2.exe", ProgramKind::DosExecutable, "PROGRAM.EXE"},
        {"my tool.com", ProgramKind::DosExecutable, "PROGRAM.COM"},
        {"a.b.EXE", ProgramKind::DosExecutable, "PROGRAM.EXE"},
        {"long-batch-name.bat", ProgramKind::DosBatch, "PROGRAM.BAT"},
        // The runner's own files keep their names.
        {"run.bat", ProgramKind::DosBatch, "PROGRAM.BAT"},
        {"Run.Bat", ProgramKind::DosBatch, "PROGRAM.BAT"},
        {"RUNS.BAT", ProgramKind::DosBatch, "RUNS.BAT"},
    };
    for (const auto& [found, kind, expected] : cases)
        EXPECT_EQ(dosFileName(found, kind), expected) << found;
}

TEST(ReadStatus, TakesOnlyAWholeRecordedExitCodeAndWhatTheEmulatorRefused) {
    struct Case {
        const char* recorded;
        int status;
        bool lock;
        bool dpmi;
    };
    for (const Case& c : {Case{"7\r\n", 7, false, false}, Case{"0\r\n", 0, false, false},
                          Case{"255 \r\n", 255, false, false}, Case{"1 L\r\n", 1, true, false},
                          Case{"1 D\r\n", 1, false, true}, Case{"3 LD\r\n", 3, true, true}}) {
        const auto run = readStatus(c.recorded);
        ASSERT_TRUE(run.has_value()) << c.recorded;
        EXPECT_EQ(run->status, c.status) << c.recorded;
        EXPECT_EQ(run->shortfalls.recordLock, c.lock) << c.recorded;
        EXPECT_EQ(run->shortfalls.dpmiHost, c.dpmi) << c.recorded;
    }
    for (const char* broken :
         {"", "\r\n", "256\r\n", "-1\r\n", "7x\r\n", "x", "1 Q\r\n", "L\r\n"}) {
        EXPECT_EQ(readStatus(broken), std::nullopt)
            << ::testing::PrintToString(std::string(broken));
    }
}

// A line longer than the screen would break mid-word.
TEST(ShortfallLines, FitTheScreenWithTheLongestDosName) {
    const std::vector<std::string> lines =
        shortfallLines("ABCDEFGH.COM", DosShortfalls{.recordLock = true, .dpmiHost = true});
    ASSERT_EQ(lines.size(), 2U);
    for (const std::string& line : lines) EXPECT_LE(line.size(), std::size_t{kColumns}) << line;
}

TEST(FromDosText, TurnsLineEndsAndLeavesLoneCarriageReturns) {
    EXPECT_EQ(fromDosText("one\r\ntwo\r\n"), "one\ntwo\n");
    EXPECT_EQ(fromDosText("a\rb\n\r"), "a\rb\n\r");
}

}  // namespace
}  // namespace vorsk::cmd
