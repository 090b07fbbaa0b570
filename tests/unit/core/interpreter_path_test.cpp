#include "core/interpreter_path.h"

#include <gtest/gtest.h>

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
    const Case cases[] = {
        {"exact entry",
         {"PATH=/bin", "COMSPEC=/usr/local/bin/cmd", "HOME=/root"},
         "/usr/local/bin/cmd"},
        {"value as it stands", {"COMSPEC= /a b/c d "}, " /a b/c d "},
        {"first of two", {"COMSPEC=/first", "COMSPEC=/second"}, "/first"},
        {"empty value", {"COMSPEC="}, beside},
        {"empty value first", {"COMSPEC=", "COMSPEC=/second"}, beside},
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
        environment.push_back(nullptr);
        EXPECT_EQ(interpreterPath(environment.data(), "/opt/game utils"), c.expected);
    }
}

TEST(InterpreterPath, UnknownOwnDirectoryGivesNoPathRatherThanASearch) {
    const char* environment[] = {"PATH=/bin", nullptr};
    EXPECT_EQ(interpreterPath(environment, ""), "");
}

// Without /proc our own directory is unknown and only COMSPEC's program
// runs: it may be the bundled interpreter, whose report must not be lost.
TEST(InterpreterPath, TheReportPipeGoesToTheBundledInterpreterOrToAnyWhenItCannotBeTold) {
    struct Case {
        const char* path;
        const char* executableDirectory;
        bool handed;
    };
    const Case cases[] = {
        {"/opt/game utils/vorskcmd", "/opt/game utils", true},
        {"/usr/local/bin/cmd", "/opt/game utils", false},
        {"/opt/game utils/vorskcmd.sh", "/opt/game utils", false},
        {"vorskcmd", "/opt/game utils", false},
        {"/opt/game utils/vorskcmd", "", true},
        {"/usr/local/bin/cmd", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " beside " + c.executableDirectory);
        EXPECT_EQ(handsHostReport(c.path, c.executableDirectory), c.handed);
    }
}

}  // namespace
}  // namespace vorsk
