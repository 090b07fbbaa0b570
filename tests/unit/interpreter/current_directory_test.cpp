// The interpreter works from the directory it is in, held open, never from a
// path rebuilt from its name: renames around it and depths beyond the
// system's path limit change nothing about where names lead.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "scratch_directory.h"

namespace vorsk::cmd {
namespace {

namespace fs = std::filesystem;

using testing::LineResult;
using testing::readFile;
using testing::runCaptured;
using testing::ScratchDirectory;
using testing::writeFile;
using testing::writeScript;

bool existsIn(int directory, const char* name) {
    struct stat info {};
    return ::fstatat(directory, name, &info, AT_SYMLINK_NOFOLLOW) == 0;
}

std::string readIn(int directory, const char* name) {
    const int fd = ::openat(directory, name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return "(missing)";
    std::string text(256, '\0');
    const ssize_t got = ::read(fd, text.data(), text.size());
    ::close(fd);
    text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return text;
}

void writeIn(int directory, const char* name, std::string_view text) {
    const int fd = ::openat(directory, name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(fd);
}

class CurrentDirectory : public ::testing::Test {
protected:
    fs::path bin() const { return scratch_.root() / "bin"; }
    fs::path record() const { return scratch_.root() / "record"; }

    void SetUp() override {
        fs::create_directory(bin());
        // Where the program ran, as the system sees it, and a mark there.
        writeScript(bin() / "Igm", "pwd -P > '" + record().string() + "'; : > Ran-Here");
        session_.searchPath = bin().string();
    }

    ScratchDirectory scratch_;
    Session session_ = scratch_.session();
};

// The directory the operator entered is renamed away and its name made a
// link to another directory, as another account that owns the parent could.
TEST_F(CurrentDirectory, RenamedAwayAndReplacedByALinkEverythingStaysInIt) {
    const fs::path moved = scratch_.root() / "moved";
    const fs::path victim = scratch_.root() / "victim";
    fs::create_directory(victim);
    for (const fs::path& folder : {scratch_.game(), victim}) {
        writeFile(folder / "Vorskl.Igm", folder.filename().string());
        writeFile(folder / "In.txt", folder.filename().string() + " text\n");
    }
    fs::rename(scratch_.game(), moved);
    fs::create_directory_symlink(victim, scratch_.game());

    EXPECT_EQ(runCaptured("Del Vorskl.Igm >nul", session_, scratch_).status, 0);
    EXPECT_FALSE(fs::exists(moved / "Vorskl.Igm"));
    EXPECT_TRUE(fs::exists(victim / "Vorskl.Igm"));
    EXPECT_EQ(runCaptured("type In.txt", session_, scratch_).out, "game text\n");
    EXPECT_EQ(runCaptured("echo made >Out.txt", session_, scratch_).status, 0);
    EXPECT_EQ(readFile(moved / "Out.txt"), "made\n");
    EXPECT_FALSE(fs::exists(victim / "Out.txt"));
    EXPECT_NE(runCaptured("dir", session_, scratch_).out.find(" Out.txt\n"), std::string::npos);
    EXPECT_EQ(runCaptured("igm", session_, scratch_).status, 0);
    EXPECT_EQ(readFile(record()), moved.string() + "\n");
    EXPECT_FALSE(fs::exists(victim / "Ran-Here"));
}

// A chain of directories whose full name is longer than the system's path
// limit, built one step at a time from the game directory.
class DeepDirectory : public CurrentDirectory {
protected:
    static constexpr int kLevels = PATH_MAX / 200 + 2;

    void SetUp() override {
        CurrentDirectory::SetUp();
        const std::string step(199, 'd');
        chain_.push_back(::open(scratch_.game().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        for (int level = 0; level < kLevels; ++level) {
            ASSERT_EQ(::mkdirat(chain_.back(), step.c_str(), 0755), 0);
            chain_.push_back(
                ::openat(chain_.back(), step.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
            ASSERT_GE(chain_.back(), 0);
        }
        session_.directory.reset(::fcntl(chain_.back(), F_DUPFD_CLOEXEC, 0));
    }
    // The scratch directory's own removal goes by path, which cannot reach
    // this deep: taken apart from the bottom up.
    void TearDown() override {
        const std::string step(199, 'd');
        for (const char* name : {"X", "In.txt", "Out.txt", "Ran-Here"})
            ::unlinkat(chain_.back(), name, 0);
        for (std::size_t level = chain_.size() - 1; level > 0; --level) {
            ::unlinkat(chain_[level - 1], step.c_str(), AT_REMOVEDIR);
            ::close(chain_[level]);
        }
        ::close(chain_.front());
    }
    int deepest() const { return chain_.back(); }

    std::vector<int> chain_;
};

TEST_F(DeepDirectory, DeletesReadsWritesAndStartsProgramsThere) {
    char buffer[PATH_MAX];
    ASSERT_EQ(
        ::readlink(("/proc/self/fd/" + std::to_string(deepest())).c_str(), buffer, sizeof buffer),
        -1)
        << "the chain is not deeper than the path limit";
    writeIn(deepest(), "X", "x");
    writeIn(deepest(), "In.txt", "deep\n");

    EXPECT_EQ(runCaptured("Del X", session_, scratch_).status, 0);
    EXPECT_FALSE(existsIn(deepest(), "X"));
    EXPECT_EQ(runCaptured("TYPE In.txt", session_, scratch_).out, "deep\n");
    EXPECT_EQ(runCaptured("echo made >Out.txt", session_, scratch_).status, 0);
    EXPECT_EQ(readIn(deepest(), "Out.txt"), "made\n");
    const LineResult started = runCaptured("IGM", session_, scratch_);
    EXPECT_EQ(started.status, 0) << started.err;
    EXPECT_TRUE(existsIn(deepest(), "Ran-Here"));
    EXPECT_EQ(runCaptured("cd ..", session_, scratch_).status, 0);
    EXPECT_EQ(runCaptured("cd " + std::string(199, 'd'), session_, scratch_).status, 0);
    EXPECT_EQ(runCaptured("del In.txt", session_, scratch_).status, 0);
    EXPECT_FALSE(existsIn(deepest(), "In.txt"));
}

}  // namespace
}  // namespace vorsk::cmd
