#include "operations/unattended_maintenance.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vorsk {
namespace {

namespace fs = std::filesystem;

// Stands in for the port: records each line and answers with the statuses
// given, in turn (none: the interpreter could not start).
struct FakeRun {
    std::vector<std::optional<int>> statuses;
    std::vector<std::string> lines;
    std::vector<std::string> directories;

    UnattendedCommand command() {
        return [this](const std::string& path, const std::vector<std::string>& args) {
            EXPECT_EQ(path, "/opt/vorsk/bin/vorskcmd");
            lines.push_back(args.size() > 2 ? args[1] + " " + args[2] : "");
            directories.push_back(fs::current_path().string());
            const std::optional<int> status =
                lines.size() <= statuses.size() ? statuses[lines.size() - 1] : 0;
            return status ? UnattendedOutcome{status, {}}
                          : UnattendedOutcome{std::nullopt, path + ": not readable"};
        };
    }
};

class UnattendedTest : public ::testing::Test {
protected:
    void SetUp() override {
        start = fs::current_path();
        game = fs::temp_directory_path() / ("vorsk-unattended-" + std::to_string(getpid()));
        fs::create_directories(game);
        game = fs::canonical(game);
    }
    void TearDown() override {
        fs::current_path(start);
        fs::remove_all(game);
    }

    int run(MaintenanceOperation operation, const std::string& directory, FakeRun& fake) {
        const char* environment[] = {"PATH=/usr/bin", nullptr};
        return runUnattended(
            {operation, directory}, fake.command(),
            [this](std::string_view line) { said.emplace_back(line); }, environment,
            "/opt/vorsk/bin");
    }

    fs::path start;
    fs::path game;
    std::vector<std::string> said;
};

// Deletions that find nothing are no failure (D is deletions only); the Igm
// or INDEXALL line that fails is, after every line has run as B runs them.
TEST_F(UnattendedTest, StatusOfTheFirstLineOnly) {
    struct Case {
        const char* name;
        MaintenanceOperation operation;
        std::vector<std::optional<int>> statuses;
        int expected;
    };
    const Case cases[] = {
        {"all ran", MaintenanceOperation::Uninstall, {0, 1, 1, 1}, kUnattendedRan},
        {"Igm not found", MaintenanceOperation::Uninstall, {1}, kUnattendedRefused},
        {"a quest file already gone", MaintenanceOperation::ResetQuest, {1, 1}, kUnattendedRan},
        {"INDEXALL ran", MaintenanceOperation::Reindex, {0}, kUnattendedRan},
        {"INDEXALL failed", MaintenanceOperation::Reindex, {3}, kUnattendedRefused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeRun fake{c.statuses, {}, {}};
        const bool named = needsGameDirectory(c.operation);
        EXPECT_EQ(run(c.operation, named ? game.string() : "", fake), c.expected);
        EXPECT_EQ(fake.lines.size(), maintenanceLines(c.operation).size()) << "every line ran";
        EXPECT_EQ(fake.lines.front(), "/C " + maintenanceLines(c.operation).front());
        if (named) {
            EXPECT_EQ(fake.directories.front(), game.string());
        }
        fs::current_path(start);
    }
}

TEST_F(UnattendedTest, AnInterpreterThatCannotStartStopsTheRun) {
    FakeRun fake{{0, std::nullopt}, {}, {}};
    EXPECT_EQ(run(MaintenanceOperation::Uninstall, game.string(), fake), kUnattendedRefused);
    EXPECT_EQ(fake.lines.size(), 2u) << "nothing after it";
    EXPECT_EQ(said, (std::vector<std::string>{
                        "Uninstalling....",
                        "vorskutil: not run: /opt/vorsk/bin/vorskcmd: not readable"}));
}

TEST_F(UnattendedTest, AMissingFolderRunsNothing) {
    FakeRun fake;
    const std::string missing = (game / "gone").string();
    EXPECT_EQ(run(MaintenanceOperation::ResetQuest, missing, fake), kUnattendedRefused);
    EXPECT_TRUE(fake.lines.empty());
    EXPECT_EQ(said, std::vector<std::string>{"Path not found: " + missing});
}

}  // namespace
}  // namespace vorsk
