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
// current directory while a case runs), and one of the first two below the
// other (own/open, open/own); each holds an executable "tool".
class CommandLookup : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vorsk-trust-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = fs::canonical(pattern);
        for (const char* folder : {"own", "open", "work", "own/open", "open/own"}) {
            fs::create_directory(root_ / folder);
            std::ofstream(root_ / folder / "tool") << "#!/bin/sh\nexit 0\n";
            fs::permissions(root_ / folder / "tool", fs::perms(0755));
        }
        fs::permissions(root_ / "open", fs::perms(0777));
        fs::permissions(root_ / "own/open", fs::perms(0777));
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
        ASSERT_TRUE(check) << check.problem();
        EXPECT_TRUE(isFile(*check, root_ / *c.found));
        EXPECT_EQ(check->name, command);
    } else {
        EXPECT_FALSE(check);
        EXPECT_EQ(check.problem(), placed(c.problem));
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
        CommandCase{"@/own/gone", "", std::nullopt, "missing"},
        CommandCase{"@/gone/tool", "", std::nullopt, "@/gone/tool is missing"},
        CommandCase{"@/own/tool/tool", "", std::nullopt,
                    "@/own/tool/tool is not readable: Not a directory"},
        CommandCase{"", "@/own", std::nullopt, "no program named"},
        // Each folder on the way is judged, however deep and however reached.
        CommandCase{"@/own/open/tool", "", std::nullopt,
                    "directory @/own/open is writable by everyone"},
        CommandCase{"@/open/own/tool", "", std::nullopt,
                    "directory @/open is writable by everyone"},
        CommandCase{"tool", "@/open/own", std::nullopt, "tool is not on the search path"},
        CommandCase{"@/own/open/../tool", "", "own/tool", ""},
        CommandCase{"@/open/../own/tool", "", "own/tool", ""}));

// Access control lists: what they let another account do counts like the
// mode's bits; ids no account has, so the refusal names them by number.
struct AclCase {
    const char* what;
    const char* folderAcl;  // setfacl arguments for @/own, or empty
    const char* toolAcl;    // setfacl arguments for @/own/tool, or empty
    std::string problem;    // empty: trusted
};

void PrintTo(const AclCase& c, std::ostream* os) { *os << c.what; }

class AccessLists : public CommandLookup, public ::testing::WithParamInterface<AclCase> {
protected:
    static bool setAcl(const std::string& arguments, const fs::path& path) {
        const std::string command = "setfacl " + arguments + " '" + path.string() + "'";
        return std::system(command.c_str()) == 0;
    }
};

TEST_P(AccessLists, WriteAccessGivenToAnotherAccountRefusesTheProgram) {
    if (std::system("command -v setfacl >/dev/null") != 0) GTEST_SKIP() << "setfacl is missing";
    const AclCase& c = GetParam();
    const fs::path tool = root_ / "own" / "tool";
    if (*c.folderAcl != '\0') {
        ASSERT_TRUE(setAcl(c.folderAcl, root_ / "own"));
        // Made anew, so that it takes the folder's default list as a copy
        // made by the operator would; group-writable as a umask of 002 makes it.
        fs::remove(tool);
        std::ofstream(tool) << "#!/bin/sh\nexit 0\n";
        fs::permissions(tool, fs::perms(0775));
    }
    if (*c.toolAcl != '\0') {
        ASSERT_TRUE(setAcl(c.toolAcl, tool));
    }
    const TrustCheck check = openTrustedPath(tool.string(), currentOperator());
    if (c.problem.empty()) {
        EXPECT_TRUE(check) << check.problem();
    } else {
        EXPECT_FALSE(check);
        EXPECT_EQ(check.problem(), placed(c.problem));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, AccessLists,
    ::testing::Values(
        AclCase{"named user may write", "", "-m u:4000001:rwx", "writable by user 4000001"},
        AclCase{"named user may only read", "", "-m u:4000001:rx", ""},
        AclCase{"named group may write", "", "-m g:4000002:rwx", "writable by group 4000002"},
        AclCase{"named group cut down by the mask", "", "-m g:4000002:rwx,m::rx", ""},
        AclCase{"folder's default list copied to a new file", "-d -m g:4000002:rwx", "",
                "writable by group 4000002"},
        AclCase{"folder writable by a named group", "-m g:4000002:rwx", "",
                "directory @/own is writable by group 4000002"},
        AclCase{"folder writable by a named user, cut down by the mask", "-m u:4000001:rwx,m::rx",
                "", ""}));

}  // namespace
}  // namespace vorsk
