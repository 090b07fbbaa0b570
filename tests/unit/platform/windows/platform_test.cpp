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
#include <vector>

#include "platform/windows/environment_entries.h"
#include "platform/windows/windows_command_executor.h"

namespace vorsk {
namespace {

namespace fs = std::filesystem;

TEST(WindowsEnvironment, InterpreterEntryWhateverTheCaseOrTheSystemsCmd) {
    const std::string cmd = "C:\\windows\\system32\\cmd.exe";
    struct Case {
        const char* name;
        std::vector<std::string> entries;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"Windows' own spelling",
         {"Path=C:\\bin", "ComSpec=C:\\tools\\4dos.exe"},
         {"Path=C:\\bin", "COMSPEC=C:\\tools\\4dos.exe"}},
        {"lower case", {"comspec=x.exe"}, {"COMSPEC=x.exe"}},
        {"already upper case", {"COMSPEC=y.exe"}, {"COMSPEC=y.exe"}},
        {"missing: cmd.exe stands in",
         {"TEMP=C:\\t", "=C:=C:\\"},
         {"TEMP=C:\\t", "=C:=C:\\", "COMSPEC=" + cmd}},
        {"a longer name is another variable", {"COMSPECS=z"}, {"COMSPECS=z", "COMSPEC=" + cmd}},
        {"empty value kept", {"ComSpec="}, {"COMSPEC="}},
    };
    for (const Case& c : cases) EXPECT_EQ(environmentEntries(c.entries, cmd), c.expected) << c.name;
    EXPECT_EQ(environmentEntries({"A=1"}, ""), std::vector<std::string>{"A=1"})
        << "no system directory";
}

TEST(WindowsEnvironment, ProcessEnvironmentNamesTheInterpreter) {
    const char* const* entry = processEnvironment();
    bool found = false;
    for (; *entry; ++entry) found = found || std::string_view(*entry).substr(0, 8) == "COMSPEC=";
    EXPECT_TRUE(found);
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
