#include "interpreter/dos/dos_private_folder.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/file.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "interpreter/scratch_directory.h"

namespace vorsk::cmd {
namespace {

namespace fs = std::filesystem;

TEST(TemporaryFolderProblem, OthersMayWriteOnlyWhereTheStickyBitKeepsThemToTheirOwn) {
    // 4343: a group of the operator's that no group file names.
    const Operator op{1000, {1000, 4343}};
    struct Case {
        const char* what;
        uid_t owner;
        gid_t group;
        mode_t mode;
        std::string problem;
    };
    // A refusal names the account; there may be none of that number.
    const passwd* other = ::getpwuid(2000);
    const std::string another = "owned by user " + (other ? other->pw_name : std::string("2000"));
    const Case cases[] = {
        {"own", 1000, 1000, 0700, ""},
        {"root's, shared and sticky", 0, 0, 01777, ""},
        {"own group may write, sticky", 1000, 4343, 01770, ""},
        // Its members could move the operator's folder aside.
        {"own group may write", 1000, 4343, 0770, "writable by group 4343 without the sticky bit"},
        {"everyone may write", 1000, 1000, 0777, "writable by everyone"},
        {"another group may write", 0, 4242, 0775, "writable by group 4242 without the sticky bit"},
        {"another's, sticky", 2000, 2000, 01777, another},
        {"another's", 2000, 2000, 0700, another},
    };
    for (const Case& c : cases)
        EXPECT_EQ(temporaryFolderFits(c.owner, c.group, c.mode | S_IFDIR, op).problem(), c.problem)
            << c.what;
}

TEST(PrivateFolder, HoldsItsFilesAndIsRemovedWholeWithoutFollowingALink) {
    const testing::ScratchDirectory scratch;
    const fs::path temporary = scratch.root() / "tmp";
    const fs::path outside = scratch.root() / "outside";
    fs::create_directories(temporary);
    fs::create_directories(outside / "kept");
    testing::writeFile(outside / "kept" / "file", "x");
    ::setenv("TMPDIR", temporary.c_str(), 1);
    std::string root;
    {
        PrivateFolder::Made made = PrivateFolder::make(currentOperator());
        ::unsetenv("TMPDIR");
        ASSERT_TRUE(made.folder);
        EXPECT_TRUE(made.skipped.empty());
        const PrivateFolder& folder = *made.folder;
        // Named through its descriptor, which leads to the folder made.
        EXPECT_EQ(folder.path(""), "/proc/self/fd/" + std::to_string(folder.descriptor()));
        root = fs::canonical(folder.path("")).string();
        EXPECT_TRUE(root.starts_with(temporary.string() + "/vorskdos.")) << root;
        EXPECT_EQ(fs::status(root).permissions(), fs::perms::owner_all);
        ASSERT_TRUE(folder.makeFolder("work"));
        EXPECT_TRUE(folder.writeFile("work/OUT.TXT", "text\r\n"));
        EXPECT_FALSE(folder.writeFile("work/OUT.TXT", "again")) << "a file is made only once";
        EXPECT_EQ(folder.readFile("work/OUT.TXT"), "text\r\n");
        EXPECT_EQ(folder.readFile("work/none"), std::nullopt);
        // What the DOS program leaves: folders of its own, and a link out.
        fs::create_directories(folder.path("work/A/B"));
        testing::writeFile(folder.path("work/A/B/deep"), "y");
        fs::create_directory_symlink(outside / "kept", folder.path("work/LINK"));
    }
    EXPECT_FALSE(fs::exists(root));
    EXPECT_TRUE(fs::is_empty(temporary));
    EXPECT_EQ(testing::readFile(outside / "kept" / "file"), "x");
}

// What the runs of a killed interpreter left: a folder of the operator's
// that nothing holds locked. The others stay.
TEST(PrivateFolder, RemovesOnlyTheOperatorsFoldersOfRunsThatAreGone) {
    const testing::ScratchDirectory scratch;
    const fs::path temporary = scratch.root() / "tmp";
    fs::create_directories(temporary);
    const auto leftover = [&](const char* name) {
        fs::create_directories(temporary / name / "work");
        testing::writeFile(temporary / name / "work" / "RUN.BAT", "x");
        return temporary / name;
    };
    leftover("vorskdos.gone01");
    const fs::path running = leftover("vorskdos.held02");
    const int held = ::open(running.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    fs::create_directories(temporary / "vorskdos.made03");  // being made: empty
    leftover("vorskdos.other");                             // not a name we make
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(leftover("vorskdos.them04").c_str(), 4000001, 4000001), 0);
    }
    ::setenv("TMPDIR", temporary.c_str(), 1);
    {
        PrivateFolder::Made made = PrivateFolder::make(currentOperator());
        ::unsetenv("TMPDIR");
        ASSERT_TRUE(made.folder);
    }
    ::close(held);
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(temporary))
        left.insert(entry.path().filename().string());
    std::set<std::string> kept{"vorskdos.held02", "vorskdos.made03", "vorskdos.other"};
    if (root) kept.insert("vorskdos.them04");
    EXPECT_EQ(left, kept);
}

}  // namespace
}  // namespace vorsk::cmd
