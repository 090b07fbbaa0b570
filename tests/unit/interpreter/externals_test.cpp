#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "interpreter/externals.h"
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

class ExternalCommands : public ::testing::Test {
protected:
    fs::path bin() const { return scratch_.root() / "bin"; }
    fs::path record() const { return scratch_.root() / "record"; }

    // A script that writes its working directory and arguments, one a line.
    void writeRecorder(const fs::path& path) {
        writeScript(path, "{ pwd -P; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '" + record().string() + "'");
    }

    std::string recorded() const { return readFile(record()); }

    LineResult run(std::string_view line) { return runCaptured(line, session_, scratch_); }

    ScratchDirectory scratch_;
    Session session_ = scratch_.session();
};

struct LookupCase {
    std::string typed;
    std::optional<std::string> found;  // relative to the scratch root
};

void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.typed; }

class FindExternal : public ExternalCommands, public ::testing::WithParamInterface<LookupCase> {
protected:
    void SetUp() override {
        fs::create_directory(bin());
        writeScript(scratch_.game() / "Igm", "exit 0");
        writeScript(scratch_.game() / "INDEXALL.BAT", "exit 0");
        writeScript(scratch_.game() / "Both", "exit 0");
        writeScript(scratch_.game() / "both.exe", "exit 0");
        writeScript(scratch_.game() / "Twice", "exit 0");
        writeScript(scratch_.game() / "TWICE", "exit 0");
        writeScript(bin() / "Igm", "exit 0");
        writeScript(bin() / "Tool.Exe", "exit 0");
        writeScript(bin() / "Plain", "exit 0");
        writeFile(scratch_.game() / "Plain", "not executable");
        writeFile(scratch_.game() / "Text", "not executable");
        fs::create_directory(scratch_.game() / "Folder");
        fs::create_directory(scratch_.game() / "Sub");
        writeScript(scratch_.game() / "Sub" / "Inner", "exit 0");
        session_.searchPath = ":relative-missing:" + bin().string() + ":";
    }
};

TEST_P(FindExternal, MatchesWithoutRegardToCase) {
    const auto found = findExternal(GetParam().typed, session_);
    if (GetParam().found) {
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(found->lexically_normal(), scratch_.root() / *GetParam().found);
    } else {
        EXPECT_FALSE(found.has_value()) << *found;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, FindExternal, ::testing::Values(
    // The current directory comes before the search path.
    LookupCase{"Igm", "game/Igm"}, LookupCase{"igm", "game/Igm"}, LookupCase{"IGM", "game/Igm"},
    // A DOS ending may be left off or typed in any case.
    LookupCase{"INDEXALL", "game/INDEXALL.BAT"}, LookupCase{"indexall.bat", "game/INDEXALL.BAT"},
    LookupCase{"indexall.exe", std::nullopt},
    // The bare name wins over an ending; the stored case wins over another.
    LookupCase{"both", "game/Both"}, LookupCase{"twice", "game/TWICE"}, LookupCase{"Twice", "game/Twice"},
    // Along the search path; a plain file in the current directory is passed over.
    LookupCase{"tool", "bin/Tool.Exe"}, LookupCase{"PLAIN", "bin/Plain"},
    // A name with a slash is looked for in that directory only; the
    // directory part is taken as written.
    LookupCase{"Sub/INNER", "game/Sub/Inner"}, LookupCase{"sub/Inner", std::nullopt}, LookupCase{"../bin/tool", "bin/Tool.Exe"},
    LookupCase{"Sub/Igm", std::nullopt}, LookupCase{"Inner", std::nullopt},
    // Not programs.
    LookupCase{"Text", std::nullopt}, LookupCase{"Folder", std::nullopt}, LookupCase{"Missing", std::nullopt},
    LookupCase{"", std::nullopt}, LookupCase{"Sub/", std::nullopt}, LookupCase{"..", std::nullopt},
    LookupCase{"I?m", std::nullopt}, LookupCase{"*", std::nullopt}));

TEST_F(ExternalCommands, RunsInTheSessionDirectoryWithTheWords) {
    writeRecorder(scratch_.game() / "Igm");
    const LineResult result = run("Igm Vorskl >nul");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(recorded(), scratch_.game().string() + "\nVorskl\n");

    fs::create_directory(scratch_.game() / "Sub");
    run("cd Sub");
    run("../igm");
    EXPECT_EQ(recorded(), (scratch_.game() / "Sub").string() + "\n");
}

struct WordsCase {
    std::string line;
    std::string arguments;  // one a line, as the recorder writes them
};

void PrintTo(const WordsCase& c, std::ostream* os) { *os << c.line; }

class ExternalWords : public ExternalCommands, public ::testing::WithParamInterface<WordsCase> {};

// Nothing in the line is expanded or chained: each word arrives as typed.
TEST_P(ExternalWords, ArriveUnexpanded) {
    writeRecorder(scratch_.game() / "Igm");
    writeFile(scratch_.game() / "Vorskl.Igm", "");
    const LineResult result = run(GetParam().line);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(recorded(), scratch_.game().string() + "\n" + GetParam().arguments);
    EXPECT_FALSE(fs::exists(scratch_.game() / "pwned"));
    EXPECT_TRUE(fs::exists(scratch_.game() / "Vorskl.Igm"));
}

INSTANTIATE_TEST_SUITE_P(Table, ExternalWords, ::testing::Values(
    WordsCase{"igm", ""},
    WordsCase{"Igm \"two words\"  three", "two words\nthree\n"},
    WordsCase{"Igm *.* ?", "*.*\n?\n"},
    WordsCase{"Igm $HOME `touch pwned` $(touch pwned)", "$HOME\n`touch\npwned`\n$(touch\npwned)\n"},
    WordsCase{"Igm a; touch pwned && del Vorskl.Igm", "a;\ntouch\npwned\n&&\ndel\nVorskl.Igm\n"},
    WordsCase{"Igm \"a|b\" \"<x>\"", "a|b\n<x>\n"},
    WordsCase{"Igm \"\"", "\n"}));

TEST_F(ExternalCommands, RedirectionsReachTheProgram) {
    writeScript(scratch_.game() / "Copy", "cat; echo done");
    writeFile(scratch_.game() / "In.txt", "from file\n");
    EXPECT_EQ(run("copy <In.txt >Out.txt").status, 0);
    EXPECT_EQ(readFile(scratch_.game() / "Out.txt"), "from file\ndone\n");
    EXPECT_EQ(run("COPY<In.txt>>Out.txt").status, 0);
    EXPECT_EQ(readFile(scratch_.game() / "Out.txt"), "from file\ndone\nfrom file\ndone\n");
    const LineResult hidden = run("copy <In.txt >NUL");
    EXPECT_EQ(hidden.out, "");
    EXPECT_FALSE(fs::exists(scratch_.game() / "NUL"));
    EXPECT_EQ(run("copy <In.txt").out, "from file\ndone\n");
}

struct StatusCase {
    std::string script;
    int status;
};

class ExternalStatus : public ExternalCommands, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(ExternalStatus, IsReturned) {
    writeScript(scratch_.game() / "Prog", GetParam().script);
    EXPECT_EQ(run("prog").status, GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(Table, ExternalStatus, ::testing::Values(
    StatusCase{"exit 0", 0}, StatusCase{"exit 7", 7}, StatusCase{"exit 255", 255},
    StatusCase{"kill -TERM $$", 128 + 15}, StatusCase{"kill -KILL $$", 128 + 9}));

TEST_F(ExternalCommands, UnknownCommandIsReportedOnStandardError) {
    const LineResult result = run("Igm Vorskl >nul");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "Bad command or file name\n");
}

TEST_F(ExternalCommands, FileWithoutInterpreterLineIsNotHandedToAShell) {
    writeFile(scratch_.game() / "Batch", "touch pwned\n");
    fs::permissions(scratch_.game() / "Batch", fs::perms::owner_all);
    const LineResult result = run("batch");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "Cannot execute " + (scratch_.game() / "Batch").string() + "\n");
    EXPECT_FALSE(fs::exists(scratch_.game() / "pwned"));
}

TEST_F(ExternalCommands, VanishedCurrentDirectoryStopsTheStart) {
    fs::create_directories(bin());
    writeRecorder(bin() / "Igm");
    session_.searchPath = bin().string();
    fs::create_directory(scratch_.game() / "Gone");
    run("cd Gone");
    fs::remove(scratch_.game() / "Gone");
    const LineResult result = run("igm");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "Invalid directory\n");
    EXPECT_FALSE(fs::exists(record()));
}

}  // namespace
}  // namespace vorsk::cmd
