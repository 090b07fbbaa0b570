#include "interpreter/dos/dos_private_folder.h"

#include <gtest/gtest.h>

#include <pwd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "interpreter/scratch_directory.h"

namespace vorsk::cmd {
namespace {

namespace fs = std::filesystem;

bool anyName(std::string_view /*folder*/) { return true; }

TEST(TemporaryFolderProblem, OthersMayWriteOnlyWhereTheStickyBitKeepsThemToTheirOwn) {
    const Operator op{1000, {1000, 50}};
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
        {"own group may write", 1000, 50, 0770, ""},
        {"everyone may write", 1000, 1000, 0777, "writable by everyone"},
        {"another group may write", 0, 4242, 0775, "writable by group 4242"},
        {"another's, sticky", 2000, 2000, 01777, another},
        {"another's", 2000, 2000, 0700, another},
    };
    for (const Case& c : cases)
        EXPECT_EQ(temporaryFolderProblem(c.owner, c.group, c.mode | S_IFDIR, op), c.problem)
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
        PrivateFolder::Made made = PrivateFolder::make(currentOperator(), anyName);
        ::unsetenv("TMPDIR");
        ASSERT_TRUE(made.folder);
        EXPECT_TRUE(made.skipped.empty());
        const PrivateFolder& folder = *made.folder;
        root = folder.path("");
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

}  // namespace
}  // namespace vorsk::cmd
