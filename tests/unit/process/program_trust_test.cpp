#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "process/program_trust.h"

namespace vorsk {
namespace {

namespace fs = std::filesystem;

// root/own (the operator's), root/open (anyone may write), root/work (the
// current directory while a case runs); each holds an executable "tool".
class CommandLookup : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vorsk-trust-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = fs::canonical(pattern);
        for (const char* folder : {"own", "open", "work"}) {
            fs::create_directory(root_ / folder);
            std::ofstream(root_ / folder / "tool") << "#!/bin/sh\nexit 0\n";
            fs::permissions(root_ / folder / "tool", fs::perms(0755));
        }
        fs::permissions(root_ / "open", fs::perms(0777));
        saved_ = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
        ASSERT_EQ(::chdir((root_ / "work").c_str()), 0);
    }
    void TearDown() override {
        if (saved_ >= 0) {
            EXPECT_EQ(::fchdir(saved_), 0);
            ::close(saved_);
        }
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    // "@" stands for the scratch root.
    std::string placed(std::string text) const {
        for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@'))
            text.replace(at, 1, root_.string());
        return text;
    }

    static bool isFile(const OpenedProgram& opened, const fs::path& path) {
        struct stat held {};
        struct stat named {};
        return ::fstat(opened.file.get(), &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
               held.st_dev == named.st_dev && held.st_ino == named.st_ino;
    }

    fs::path root_;
    int saved_ = -1;
};

struct CommandCase {
    const char* command;
    const char* searchPath;
    std::optional<std::string> found;  // under the root
    std::string problem;               // when nothing is found
};

void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.command << " on " << c.searchPath; }

class OpenTrustedCommand : public CommandLookup,
                           public ::testing::WithParamInterface<CommandCase> {};

TEST_P(OpenTrustedCommand, FindsOnlyTrustedFilesAndNeverInTheCurrentDirectoryByBareName) {
    const CommandCase& c = GetParam();
    const std::string command = placed(c.command);
    const TrustCheck check = openTrustedCommand(command, placed(c.searchPath), currentOperator());
    if (c.found) {
        ASSERT_TRUE(check.program.has_value()) << check.problem;
        EXPECT_TRUE(isFile(*check.program, root_ / *c.found));
        EXPECT_EQ(check.program->name, command);
    } else {
        EXPECT_FALSE(check.program.has_value());
        EXPECT_EQ(check.problem, placed(c.problem));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, OpenTrustedCommand,
    ::testing::Values(
        CommandCase{"tool", "@/own", "own/tool", ""},
        CommandCase{"tool", "", std::nullopt, "tool is not on the search path"},
        CommandCase{"tool", ":.:work:../work", std::nullopt, "tool is not on the search path"},
        CommandCase{"tool", "@/open:@/own", "own/tool", ""},
        CommandCase{"tool", "@/open", std::nullopt, "directory @/open is writable by everyone"},
        CommandCase{"./tool", "", "work/tool", ""}, CommandCase{"@/own/tool", "", "own/tool", ""},
        CommandCase{"@/open/tool", "@/own", std::nullopt,
                    "directory @/open is writable by everyone"},
        CommandCase{"", "@/own", std::nullopt, "no program named"}));

}  // namespace
}  // namespace vorsk
