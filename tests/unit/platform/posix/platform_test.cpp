/*
 * Checks the platform functions for finding the program's own directory and changing the current
 * one, using the real process state and putting the current directory back afterwards.
 */
#include "core/platform.h"

#include <errno.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace vorsk {
namespace {

TEST(Platform, OwnDirectoryIsWhereTheRunningProgramLivesWhateverTheCurrentDirectory) {
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path("/");
    const std::string directory = runningExecutableDirectory();
    // Restored before the assertions, because a failing ASSERT returns from the test at once.
    std::filesystem::current_path(before);

    ASSERT_FALSE(directory.empty());
    EXPECT_TRUE(std::filesystem::path(directory).is_absolute());
    // The invocation name may carry a path, so its last component alone is looked up in the
    // reported directory.
    const std::filesystem::path self = std::filesystem::path(program_invocation_name).filename();
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(directory) / self)) << directory;
}

TEST(Platform, ChangeDirectoryReportsWhetherTheDirectoryBecameCurrent) {
    const std::filesystem::path before = std::filesystem::current_path();
    EXPECT_TRUE(changeDirectory("/"));
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path("/"));
    EXPECT_FALSE(changeDirectory("/no/such/directory/here"));
    EXPECT_FALSE(changeDirectory(""));
    // Both refused changes must leave "/" current.
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path("/"));
    std::filesystem::current_path(before);
}

}  // namespace
}  // namespace vorsk
