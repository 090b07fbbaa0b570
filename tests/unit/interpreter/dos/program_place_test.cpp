#include "interpreter/dos/program_place.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "interpreter/scratch_directory.h"
#include "system/unique_descriptor.h"

namespace vorsk::cmd {
namespace {

namespace fs = std::filesystem;
using testing::ScratchDirectory;
using testing::writeFile;

// The game folder's entries, the name the lookup found and the file it
// checked (a path from the scratch root); what runs from C:, if anything.
struct Case {
    const char* what;
    std::vector<std::string> files;          // in game/, each with its own bytes
    std::vector<std::string> linksToTarget;  // in game/, each a link to ../elsewhere/TOOL.COM
    std::string found;
    std::string checked;
    std::optional<std::string> onC;
};

TEST(ProgramPlace, TheGameFoldersOwnFileRunsFromDriveCOnlyWhenNoOtherNameCanBeTakenForIt) {
    const std::vector<Case> cases = {
        {"in capitals", {"IGM.COM"}, {}, "IGM.COM", "game/IGM.COM", "IGM.COM"},
        {"in small letters", {"igm.exe"}, {}, "igm.exe", "game/igm.exe", "IGM.EXE"},
        {"through a link", {}, {"IGM.COM"}, "IGM.COM", "elsewhere/TOOL.COM", "IGM.COM"},
        {"found along the search path",
         {"IGM.COM"},
         {},
         "IGM.COM",
         "elsewhere/TOOL.COM",
         std::nullopt},
        {"not in the game folder", {}, {}, "IGM.COM", "elsewhere/TOOL.COM", std::nullopt},
        {"another file in another case",
         {"IGM.COM", "igm.com"},
         {},
         "IGM.COM",
         "game/IGM.COM",
         std::nullopt},
        {"a name DOS would shorten",
         {"indexall2.exe"},
         {},
         "indexall2.exe",
         "game/indexall2.exe",
         std::nullopt},
        {"a name with a space",
         {"my tool.com"},
         {},
         "my tool.com",
         "game/my tool.com",
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ScratchDirectory scratch;
        fs::create_directory(scratch.root() / "elsewhere");
        writeFile(scratch.root() / "elsewhere" / "TOOL.COM", "elsewhere");
        for (const std::string& name : c.files) writeFile(scratch.game() / name, name);
        for (const std::string& name : c.linksToTarget)
            fs::create_symlink("../elsewhere/TOOL.COM", scratch.game() / name);
        const UniqueDescriptor game(::open(scratch.game().c_str(), O_RDONLY | O_DIRECTORY));
        const UniqueDescriptor file(::open((scratch.root() / c.checked).c_str(), O_RDONLY));
        ASSERT_TRUE(game.valid() && file.valid());
        EXPECT_EQ(nameOnGameDrive(game.get(), c.found, file.get()), c.onC);
    }
}

}  // namespace
}  // namespace vorsk::cmd
