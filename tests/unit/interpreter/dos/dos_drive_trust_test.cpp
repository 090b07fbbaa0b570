#include "interpreter/dos/dos_drive_trust.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "interpreter/scratch_directory.h"

namespace vorsk::cmd {
namespace {

namespace fs = std::filesystem;

// A number no account has, for what another account left.
constexpr uid_t kOther = 4000001;

// Folders this deep below C:, one letter each: as deep as a DOS path reaches.
fs::path deepFolder(const fs::path& drive, int depth) {
    fs::path folder = drive;
    for (int level = 0; level < depth; ++level) folder /= "A";
    fs::create_directories(folder);
    return folder;
}

struct DriveCase {
    const char* what;
    // Lays out C: (root/game) and returns the entry to be named, or "".
    std::function<fs::path(const fs::path&)> plant;
    std::string reason;
};

TEST(ForeignOnDrive, NamesTheFirstEntryAnotherAccountOwnsOrCouldChangeAtAnyDepthDosReaches) {
    if (::geteuid() != 0) GTEST_SKIP() << "handing entries to another account needs root";
    const DriveCase cases[] = {
        {"root's files only",
         [](const fs::path& c) {
             testing::writeFile(deepFolder(c, 3) / "GAME.DAT", "x");
             return fs::path();
         },
         ""},
        {"another account's link, never followed",
         [](const fs::path& c) {
             fs::create_symlink("/etc/passwd", c / "TAIL.TXT");
             EXPECT_EQ(::lchown((c / "TAIL.TXT").c_str(), kOther, kOther), 0);
             return c / "TAIL.TXT";
         },
         "owned by user 4000001"},
        {"another account's batch in a subfolder",
         [](const fs::path& c) {
             testing::writeFile(deepFolder(c, 1) / "X.BAT", "x");
             EXPECT_EQ(::chown((c / "A" / "X.BAT").c_str(), kOther, kOther), 0);
             return c / "A" / "X.BAT";
         },
         "owned by user 4000001"},
        {"a folder anyone may add to",
         [](const fs::path& c) {
             fs::permissions(deepFolder(c, 2), fs::perms(01777));
             return c / "A" / "A";
         },
         "writable by everyone"},
        {"root's file anyone may change, as deep as DOS reaches",
         [](const fs::path& c) {
             const fs::path file = deepFolder(c, 31) / "F";
             testing::writeFile(file, "x");
             fs::permissions(file, fs::perms(0666));
             return file;
         },
         "writable by everyone"},
        {"deeper than DOS reaches",
         [](const fs::path& c) {
             const fs::path file = deepFolder(c, 32) / "F";
             testing::writeFile(file, "x");
             fs::permissions(file, fs::perms(0666));
             return fs::path();
         },
         ""},
    };
    for (const DriveCase& c : cases) {
        const testing::ScratchDirectory scratch;
        const fs::path planted = c.plant(scratch.game());
        const int drive = ::open(scratch.game().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        const std::string found =
            trustedDrive(drive, scratch.game().string(), currentOperator()).problem();
        ::close(drive);
        EXPECT_EQ(found, planted.empty() ? "" : planted.string() + ", " + c.reason) << c.what;
    }
}

}  // namespace
}  // namespace vorsk::cmd
