#include "program/program_arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorsk {
namespace {

ArgumentAnswer answerFor(std::vector<std::string_view> arguments) {
    return answerArguments(arguments);
}

TEST(ProgramArguments, NoArgumentsRunsTheProgramSilently) {
    const ArgumentAnswer answer = answerFor({});
    EXPECT_TRUE(answer.runProgram);
    EXPECT_EQ(answer.out, "");
    EXPECT_EQ(answer.err, "");
}

TEST(ProgramArguments, OptionsAnswerOnStandardOutput) {
    const ArgumentAnswer version = answerFor({"--version"});
    EXPECT_FALSE(version.runProgram);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out,
              "vorskutil " VORSK_VERSION "\n(C)opyright 1998 ZaRGoTHiK Softwarez Inc.\n");
    EXPECT_EQ(version.err, "");

    const ArgumentAnswer help = answerFor({"--help"});
    EXPECT_EQ(answerFor({"/?"}).out, help.out);
    EXPECT_FALSE(help.runProgram);
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(
        help.out.rfind("Usage: vorskutil [--uninstall DIR | --reset-quest DIR | --reindex]\n", 0),
        0u)
        << help.out;
    EXPECT_EQ(help.err, "");
    // A short text: it fits a terminal of 80x25 without scrolling.
    std::size_t lines = 0;
    std::size_t widest = 0;
    for (std::size_t start = 0; start < help.out.size(); ++lines) {
        const std::size_t end = help.out.find('\n', start);
        ASSERT_NE(end, std::string::npos) << "the last line ends with a line end";
        widest = std::max(widest, end - start);
        start = end + 1;
    }
    EXPECT_LT(lines, 24u);
    EXPECT_LE(widest, 79u);
}

TEST(ProgramArguments, UnattendedFormsNameTheOperationAndItsDirectory) {
    struct Case {
        std::vector<std::string_view> arguments;
        MaintenanceOperation operation;
        std::string directory;
    };
    const Case cases[] = {
        {{"--uninstall", "/srv/lord2"}, MaintenanceOperation::Uninstall, "/srv/lord2"},
        {{"--reset-quest", "~/lord2"}, MaintenanceOperation::ResetQuest, "~/lord2"},
        {{"--uninstall", "--help"}, MaintenanceOperation::Uninstall, "--help"},
        {{"--reindex"}, MaintenanceOperation::Reindex, ""},
    };
    for (const Case& c : cases) {
        const ArgumentAnswer answer = answerFor(c.arguments);
        ASSERT_TRUE(answer.unattended) << c.arguments[0];
        EXPECT_FALSE(answer.runProgram);
        EXPECT_EQ(answer.unattended->operation, c.operation);
        EXPECT_EQ(answer.unattended->directory, c.directory);
        EXPECT_EQ(answer.out + answer.err, "");
    }
    const ArgumentAnswer bare = answerFor({"--reset-quest"});
    EXPECT_FALSE(bare.unattended);
    EXPECT_EQ(bare.status, 2);
    EXPECT_EQ(bare.err, "vorskutil: --reset-quest needs a directory (try 'vorskutil --help')\n");
}

// Every refusal is one line on standard error that names the argument and
// points to --help, with the usage-error status; nothing on standard output.
TEST(ProgramArguments, RefusesAnythingElseNamingIt) {
    struct Case {
        std::vector<std::string_view> arguments;
        std::string named;
    };
    const Case cases[] = {
        {{"-h"}, "'-h'"},
        {{"--HELP"}, "'--HELP'"},
        {{"--versio"}, "'--versio'"},
        {{"/h"}, "'/h'"},
        {{"/?", "x"}, "'x'"},
        {{""}, "''"},
        {{"x", "--help"}, "'x'"},
        {{"--help", "x"}, "'x'"},
        {{"--version", "--version"}, "'--version'"},
        {{"--reindex", "/srv/lord2"}, "'/srv/lord2'"},
        {{"--uninstall", "a", "b"}, "'b'"},
        {{"--Uninstall", "a"}, "'--Uninstall'"},
        {{"\x1b[2J\x7f"}, "'\\x1b[2J\\x7f'"},
        {{"caf\xc3\xa9"}, "'caf\xc3\xa9'"},
    };
    for (const Case& c : cases) {
        const ArgumentAnswer answer = answerFor(c.arguments);
        EXPECT_FALSE(answer.runProgram) << c.named;
        EXPECT_EQ(answer.status, 2) << c.named;
        EXPECT_EQ(answer.out, "") << c.named;
        EXPECT_EQ(answer.err,
                  "vorskutil: unknown argument " + c.named + " (try 'vorskutil --help')\n");
    }
}

}  // namespace
}  // namespace vorsk
