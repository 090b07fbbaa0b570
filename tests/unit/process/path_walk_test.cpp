#include "process/path_walk.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace vorsk {
namespace {

namespace fs = std::filesystem;

// A number no account has: the owner of the links another account left.
constexpr uid_t kOther = 4000001;

// root/own/lord2 (the operator's), root/open (anyone may write, no sticky
// bit) holding lord2, the operator's link root/mine -> own, and another
// account's links root/theirs -> own and root/loop -> loop.
class PathWalk : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "handing a link to another account needs root";
        std::string pattern = (fs::temp_directory_path() / "vorsk-walk-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = fs::canonical(pattern);
        fs::create_directories(root_ / "own" / "lord2");
        fs::create_directories(root_ / "open" / "lord2");
        fs::permissions(root_ / "open", fs::perms(0777));
        fs::create_directory_symlink("own", root_ / "mine");
        fs::create_directory_symlink(root_ / "own", root_ / "theirs");
        fs::create_directory_symlink("loop", root_ / "loop");
        for (const char* link : {"theirs", "loop"})
            ASSERT_EQ(::lchown((root_ / link).c_str(), kOther, kOther), 0);
        root_fd_ = ::open(root_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
    void TearDown() override {
        if (root_fd_ >= 0) ::close(root_fd_);
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    fs::path root_;
    int root_fd_ = -1;
};

struct WalkCase {
    const char* path;
    WalkRule rule;
    const char* reached;  // the folder reached under the root, or nullptr
    const char* problem;  // "@" stands for the root
};

TEST_F(PathWalk, FollowsOnlyTrustedLinksAndTakesDotsOnTheFolderReached) {
    const Operator op = currentOperator();
    const WalkCase cases[] = {
        {"own/lord2", WalkRule::Links, "own/lord2", ""},
        {"mine/lord2", WalkRule::Folders, "own/lord2", ""},
        {"mine/../own/lord2", WalkRule::Folders, "own/lord2", ""},
        {"own/lord2/..", WalkRule::Folders, "own", ""},
        {"theirs/lord2", WalkRule::Links, nullptr, "@/theirs is owned by user 4000001"},
        {"theirs/.", WalkRule::Links, nullptr, "@/theirs is owned by user 4000001"},
        {"theirs/../own", WalkRule::Links, nullptr, "@/theirs is owned by user 4000001"},
        {"loop/x", WalkRule::Links, nullptr, "@/loop is owned by user 4000001"},
        // Anyone may add to root/open: only the stricter rule minds.
        {"open/lord2", WalkRule::Links, "open/lord2", ""},
        {"open/lord2", WalkRule::Folders, nullptr, "directory @/open is writable by everyone"},
        {"none/lord2", WalkRule::Folders, nullptr, ""},
        {"", WalkRule::Links, nullptr, ""},
    };
    for (const WalkCase& c : cases) {
        const Result<WalkedFolder> walked =
            walkToFolder(root_fd_, root_.string(), c.path, {op, c.rule});
        std::string problem = c.problem;
        if (const std::size_t at = problem.find('@'); at != std::string::npos)
            problem.replace(at, 1, root_.string());
        EXPECT_EQ(walked.problem(), problem) << c.path;
        ASSERT_EQ(bool(walked), c.reached != nullptr) << c.path;
        if (c.reached == nullptr) continue;
        struct stat held {};
        struct stat named {};
        ASSERT_EQ(::fstat(walked->folder.get(), &held), 0);
        ASSERT_EQ(::stat((root_ / c.reached).c_str(), &named), 0);
        EXPECT_EQ(held.st_ino, named.st_ino) << c.path;
    }
}

TEST_F(PathWalk, ALoopOfTheOperatorsLinksEndsTheWalk) {
    ASSERT_EQ(::lchown((root_ / "loop").c_str(), ::geteuid(), ::getegid()), 0);
    const Result<WalkedFolder> walked =
        walkToFolder(root_fd_, root_.string(), "loop/x", {currentOperator(), WalkRule::Links});
    EXPECT_FALSE(walked);
    EXPECT_EQ(walked.problem(), (root_ / "loop").string() + " is a link loop");
}

}  // namespace
}  // namespace vorsk
