/*
 * Checks how the path of the command interpreter is chosen: from COMSPEC in an environment block,
 * or else as vorskcmd in the program's own directory. Both are passed in as arguments, so the
 * cases need not touch the real environment. The lookup of the program's own directory is tested
 * apart, against the running test binary.
 */
#include "console/interpreter_path.h"

#include <errno.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vorsk {
namespace {

TEST(InterpreterPath, FirstExactComspecEntryElseTheBundledInterpreterBesideUs) {
    struct Case {
        const char* name;
        std::vector<const char*> environment;
        std::string expected;
    };
    const std::string beside = "/opt/game utils/vorskcmd";
    // An entry counts only if it begins with exactly COMSPEC=. Its value is then returned
    // unchanged, and an empty one does not fall back to the bundled interpreter.
    const Case cases[] = {
        {"exact entry", {"PATH=/bin", "COMSPEC=/usr/local/bin/cmd", "HOME=/root"}, "/usr/local/bin/cmd"},
        {"value as it stands", {"COMSPEC= /a b/c d "}, " /a b/c d "},
        {"first of two", {"COMSPEC=/first", "COMSPEC=/second"}, "/first"},
        {"empty value", {"COMSPEC="}, ""},
        {"lower case", {"comspec=/lower"}, beside},
        {"text before the name", {"XCOMSPEC=/prefixed", "MY_COMSPEC=/other"}, beside},
        {"name without equals sign", {"COMSPEC"}, beside},
        {"value holding the name", {"OLD=COMSPEC=/inner"}, beside},
        {"none", {"PATH=/bin"}, beside},
        {"empty environment", {}, beside},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<const char*> environment = c.environment;
        // The block must end with a null pointer, which the cases leave out.
        environment.push_back(nullptr);
        EXPECT_EQ(interpreterPath(environment.data(), "/opt/game utils"), c.expected);
    }
}

TEST(InterpreterPath, UnknownOwnDirectoryGivesNoPathRatherThanASearch) {
    const char* environment[] = {"PATH=/bin", nullptr};
    EXPECT_EQ(interpreterPath(environment, ""), "");
}

TEST(InterpreterPath, OwnDirectoryIsWhereTheRunningProgramLivesWhateverTheCurrentDirectory) {
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path("/");
    const std::string directory = runningExecutableDirectory();
    // The current directory belongs to the whole process, so it is put back before an ASSERT can
    // leave the test.
    std::filesystem::current_path(before);

    ASSERT_FALSE(directory.empty());
    EXPECT_TRUE(std::filesystem::path(directory).is_absolute());
    const std::filesystem::path self = std::filesystem::path(program_invocation_name).filename();
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(directory) / self)) << directory;
}

}  // namespace
}  // namespace vorsk
