// The Windows versions of the small platform functions: the interpreter
// always named by COMSPEC, the executable's directory, and game directories
// made current with their drive.
#include "core/platform.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/windows/windows_command_executor.h"

namespace vorsk {
namespace {

namespace fs = std::filesystem;

std::string interpreterEntry() {
    for (const char* const* entry = processEnvironment(); *entry; ++entry) {
        const std::string_view text(*entry);
        if (text.substr(0, 8) == "COMSPEC=") return std::string(text.substr(8));
    }
    return {};
}

TEST(WindowsPlatform, InterpreterIsNamedWhateverTheVariablesCase) {
    // Windows spells it ComSpec; the system's cmd.exe stands in when it is
    // missing altogether.
    SetEnvironmentVariableW(L"ComSpec", L"C:\\tools\\other.exe");
    EXPECT_EQ(interpreterEntry(), "C:\\tools\\other.exe");
}

TEST(WindowsPlatform, ExecutableDirectoryIsWhereTheTestsRun) {
    const std::string directory = runningExecutableDirectory();
    ASSERT_FALSE(directory.empty());
    EXPECT_TRUE(fs::exists(fs::path(directory) / "unit_tests.exe")) << directory;
}

class ChangeDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        start = fs::current_path();
        root = fs::temp_directory_path() / ("vorsk-chdir-" + std::to_string(GetCurrentProcessId()));
        fs::remove_all(root);
        fs::create_directories(root / "lord2" / "sub");
        std::ofstream(root / "plain") << "a file\n";
        root = fs::canonical(root);
    }
    void TearDown() override {
        fs::current_path(start);
        fs::remove_all(root);
    }
    fs::path start;
    fs::path root;
};

TEST_F(ChangeDirectoryTest, AnswersWithAndWithoutDrive) {
    const std::string drive = root.string().substr(0, 2);  // "C:"
    const std::string rootText = root.string();
    struct Case {
        std::string answer;
        fs::path current;  // where it is answered from
        std::optional<fs::path> result;
    };
    const Case cases[] = {
        {rootText + "\\lord2", start, root / "lord2"},
        {rootText + "/lord2/sub", start, root / "lord2" / "sub"},
        {"lord2", root, root / "lord2"},
        {"..", root / "lord2" / "sub", root / "lord2"},
        // The drive alone, and relative to the drive's own current directory.
        {drive, root / "lord2", root / "lord2"},
        {drive + "sub", root / "lord2", root / "lord2" / "sub"},
        {rootText + "\\missing", root, std::nullopt},
        {rootText + "\\plain", root, std::nullopt},
        {"", root, std::nullopt},
        {"Q:\\nowhere-at-all", root, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        fs::current_path(c.current);
        const bool changed = changeDirectory(c.answer);
        EXPECT_EQ(changed, c.result.has_value());
        EXPECT_EQ(fs::current_path(), c.result.value_or(c.current));
    }
}

TEST_F(ChangeDirectoryTest, NamesInTheCodePageAsUtf8) {
    fs::create_directories(root / L"caf\u00E9");
    fs::current_path(root);
    EXPECT_TRUE(changeDirectory("caf\xC3\xA9"));
    EXPECT_EQ(fs::current_path(), root / L"caf\u00E9");
}

TEST(WindowsCommandLine, QuotedProgramThenTheTailAsItIs) {
    EXPECT_EQ(commandLineFor("C:\\windows\\system32\\cmd.exe",
                             {"C:\\windows\\system32\\cmd.exe", "/C", "Del \"a b\".Idf >nul"}),
              "\"C:\\windows\\system32\\cmd.exe\" /C Del \"a b\".Idf >nul");
    EXPECT_EQ(commandLineFor("C:\\x.exe", {"C:\\x.exe"}), "\"C:\\x.exe\"");
}

}  // namespace
}  // namespace vorsk
