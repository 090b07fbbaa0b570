#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "interpreter/dos_rules.h"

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

// Follows RUN.BAT's status lines as DOS would for a program that ended with
// `level`, and returns the number the ECHO it reaches writes.
std::string recordedFor(const std::string& batch, int level) {
    std::vector<std::string> lines;
    std::istringstream in(batch);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line.substr(0, line.size() - 1));
    std::size_t at = 2;
    while (at < lines.size()) {
        int threshold = 0;
        char label[16] = {};
        if (std::sscanf(lines[at].c_str(), "IF ERRORLEVEL %d GOTO %15s", &threshold, label) == 2) {
            if (level >= threshold)
                at =
                    std::find(lines.begin(), lines.end(), ":" + std::string(label)) - lines.begin();
            ++at;
            continue;
        }
        if (lines[at].starts_with("ECHO ")) return lines[at].substr(5, lines[at].find(' ', 5) - 5);
        ++at;
    }
    return "none";
}

TEST(RunBatch, RunsTheCopyWithItsTailAndRecordsEveryExitCode) {
    const std::string batch =
        runBatch("IGM.COM", ProgramKind::DosExecutable, " Vorskl 50%", "Z:\\COMMAND.COM");
    EXPECT_TRUE(batch.starts_with("@ECHO OFF\r\nD:\\IGM.COM Vorskl 50%%>D:\\OUT.TXT\r\n")) << batch;
    for (const int level : {0, 1, 7, 100, 254, 255}) {
        EXPECT_EQ(recordedFor(batch, level), std::to_string(level)) << "exit code " << level;
    }
    for (std::size_t end = batch.find('\n'); end != std::string::npos;
         end = batch.find('\n', end + 1)) {
        ASSERT_EQ(batch[end - 1], '\r') << "DOS lines end in CR LF";
    }
    EXPECT_NE(batch.find(">D:\\STATUS.TXT\r\n"), std::string::npos);
}

TEST(RunBatch, RunsABatchFileInASecondShellNamedInFullSoThatItsOutputIsCaught) {
    // By its absolute name: a COMMAND.* on the current drive is never the shell.
    const std::string batch = runBatch("SETUP.BAT", ProgramKind::DosBatch, "", "Z:\\COMMAND.COM");
    EXPECT_TRUE(batch.starts_with("@ECHO OFF\r\nZ:\\COMMAND.COM /C D:\\SETUP.BAT>D:\\OUT.TXT\r\n"))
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

TEST(ReadStatus, TakesOnlyAWholeRecordedExitCode) {
    EXPECT_EQ(readStatus("7\r\n"), 7);
    EXPECT_EQ(readStatus("0\r\n"), 0);
    EXPECT_EQ(readStatus("255 \r\n"), 255);
    for (const char* broken : {"", "\r\n", "256\r\n", "-1\r\n", "7x\r\n", "x"}) {
        EXPECT_EQ(readStatus(broken), std::nullopt)
            << ::testing::PrintToString(std::string(broken));
    }
}

TEST(FromDosText, TurnsLineEndsAndLeavesLoneCarriageReturns) {
    EXPECT_EQ(fromDosText("one\r\ntwo\r\n"), "one\ntwo\n");
    EXPECT_EQ(fromDosText("a\rb\n\r"), "a\rb\n\r");
}

}  // namespace
}  // namespace vorsk::cmd
