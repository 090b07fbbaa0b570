#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "interpreter/externals.h"
#include "process/program_trust.h"
#include "scratch_directory.h"
#include "system/unique_descriptor.h"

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
        writeScript(path, "{ pwd -P; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '" +
                              record().string() + "'");
    }

    std::string recorded() const { return readFile(record()); }

    LineResult run(std::string_view line) { return runCaptured(line, session_, scratch_); }

    // Whether the opened program is the file at `path` (links followed).
    static bool isFile(const OpenedProgram& opened, const fs::path& path) {
        struct stat held {};
        struct stat named {};
        return ::fstat(opened.file.get(), &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
               held.st_dev == named.st_dev && held.st_ino == named.st_ino;
    }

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
    const Lookup lookup = findExternal(GetParam().typed, session_);
    EXPECT_TRUE(lookup.skipped.empty());
    if (GetParam().found) {
        ASSERT_TRUE(lookup.program.has_value());
        EXPECT_EQ(lookup.program->path.lexically_normal(), scratch_.root() / *GetParam().found);
        EXPECT_TRUE(isFile(lookup.program->opened, scratch_.root() / *GetParam().found));
    } else {
        EXPECT_FALSE(lookup.program.has_value()) << lookup.program->path;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, FindExternal,
    ::testing::Values(
        // The current directory comes before the search path.
        LookupCase{"Igm", "game/Igm"}, LookupCase{"igm", "game/Igm"}, LookupCase{"IGM", "game/Igm"},
        // A DOS ending may be left off or typed in any case.
        LookupCase{"INDEXALL", "game/INDEXALL.BAT"},
        LookupCase{"indexall.bat", "game/INDEXALL.BAT"}, LookupCase{"indexall.exe", std::nullopt},
        // The bare name wins over an ending; the stored case wins over another.
        LookupCase{"both", "game/Both"}, LookupCase{"twice", "game/TWICE"},
        LookupCase{"Twice", "game/Twice"},
        // Along the search path; a plain file in the current directory is passed over.
        LookupCase{"tool", "bin/Tool.Exe"}, LookupCase{"PLAIN", "bin/Plain"},
        // A name with a slash is looked for in that directory only; the
        // directory part is taken as written.
        LookupCase{"Sub/INNER", "game/Sub/Inner"}, LookupCase{"sub/Inner", std::nullopt},
        LookupCase{"../bin/tool", "bin/Tool.Exe"}, LookupCase{"Sub/Igm", std::nullopt},
        LookupCase{"Inner", std::nullopt},
        // Not programs.
        LookupCase{"Text", std::nullopt}, LookupCase{"Folder", std::nullopt},
        LookupCase{"Missing", std::nullopt}, LookupCase{"", std::nullopt},
        LookupCase{"Sub/", std::nullopt}, LookupCase{"..", std::nullopt},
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

INSTANTIATE_TEST_SUITE_P(
    Table, ExternalWords,
    ::testing::Values(WordsCase{"igm", ""},
                      WordsCase{"Igm \"two words\"  three", "two words\nthree\n"},
                      WordsCase{"Igm *.* ?", "*.*\n?\n"},
                      WordsCase{"Igm $HOME `touch pwned` $(touch pwned)",
                                "$HOME\n`touch\npwned`\n$(touch\npwned)\n"},
                      WordsCase{"Igm a; touch pwned && del Vorskl.Igm",
                                "a;\ntouch\npwned\n&&\ndel\nVorskl.Igm\n"},
                      WordsCase{"Igm \"a|b\" \"<x>\"", "a|b\n<x>\n"}, WordsCase{"Igm \"\"", "\n"}));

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

INSTANTIATE_TEST_SUITE_P(Table, ExternalStatus,
                         ::testing::Values(StatusCase{"exit 0", 0}, StatusCase{"exit 7", 7},
                                           StatusCase{"exit 255", 255},
                                           StatusCase{"kill -TERM $$", 128 + 15},
                                           StatusCase{"kill -KILL $$", 128 + 9}));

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

// What the program that started us hears on its pipe: that the line's
// program cannot run here, only when it was found and could not start.
class HostReportOnStart : public ExternalCommands {
protected:
    void SetUp() override {
        int ends[2];
        ASSERT_EQ(::pipe2(ends, O_CLOEXEC | O_NONBLOCK), 0);
        ours_ = UniqueDescriptor(ends[0]);
        session_.hostReport = UniqueDescriptor(ends[1]);
    }

    std::string reported() const {
        std::string bytes(64, '\0');
        const ssize_t got = ::read(ours_.get(), bytes.data(), bytes.size());
        return got > 0 ? bytes.substr(0, static_cast<std::size_t>(got)) : "";
    }

    UniqueDescriptor ours_;
};

TEST_F(HostReportOnStart, ComesOnlyFromAStartThatCannotHappen) {
    struct Case {
        const char* line;
        bool cannotRunHere;
    };
    writeFile(scratch_.game() / "Batch", "touch pwned\n");  // no #!: the kernel refuses it
    fs::permissions(scratch_.game() / "Batch", fs::perms::owner_all);
    writeScript(scratch_.game() / "Fails", "exit 7");
    writeScript(scratch_.game() / "Killed", "kill -TERM $$");
    const Case cases[] = {
        {"batch", true},
        {"fails", false},    // ran and failed: as on the PC
        {"killed", false},   // ran and was ended
        {"missing", false},  // not found: as on the PC
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_NE(run(c.line).status, 0);
        EXPECT_EQ(reported(), c.cannotRunHere ? "cannot run here\n" : "");
    }
}

TEST_F(HostReportOnStart, ComesWhenTheCurrentDirectoryIsGone) {
    fs::create_directories(bin());
    writeScript(bin() / "Igm", "exit 0");
    session_.searchPath = bin().string();
    fs::create_directory(scratch_.game() / "Gone");
    run("cd Gone");
    fs::remove(scratch_.game() / "Gone");
    EXPECT_EQ(run("igm").err, "Invalid directory\n");
    EXPECT_EQ(reported(), "cannot run here\n");
}

// --- which files may run ---

constexpr uid_t kOperator = 1000;
constexpr uid_t kOther = 1001;
constexpr gid_t kOwnGroup = 1000;
constexpr gid_t kSharedGroup = 50;  // one the operator is in too
constexpr gid_t kForeignGroup = 1001;

struct RuleCase {
    const char* what;
    uid_t owner;
    gid_t group;
    mode_t mode;
    Distrust file;       // as the program or a link to it
    Distrust directory;  // as the directory it was found in
    Distrust ancestor;   // as a directory further up
};

void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.what; }

class TrustRules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(TrustRules, ForOwnerGroupAndMode) {
    const RuleCase& c = GetParam();
    const Operator op{kOperator, {kOwnGroup, kSharedGroup}};
    const EntryFacts entry{c.owner, c.group, c.mode, writersOf(c.group, c.mode)};
    EXPECT_EQ(entryVerdict(entry, op, Place::File).distrust, c.file);
    EXPECT_EQ(entryVerdict(entry, op, Place::Directory).distrust, c.directory);
    EXPECT_EQ(entryVerdict(entry, op, Place::Ancestor).distrust, c.ancestor);
}

constexpr Distrust kNone = Distrust::None;

INSTANTIATE_TEST_SUITE_P(
    Table, TrustRules,
    ::testing::Values(
        RuleCase{"operator's 755", kOperator, kOwnGroup, S_IFREG | 0755, kNone, kNone, kNone},
        RuleCase{"root's 755", 0, 0, S_IFDIR | 0755, kNone, kNone, kNone},
        // A group may share in changing a program only when the operator is in it.
        RuleCase{"own group's 775", kOperator, kOwnGroup, S_IFREG | 0775, kNone, kNone, kNone},
        RuleCase{"root's 775 of a shared group", 0, kSharedGroup, S_IFREG | 0775, kNone, kNone,
                 kNone},
        RuleCase{"root's 775 of a foreign group", 0, kForeignGroup, S_IFREG | 0775,
                 Distrust::ForeignGroup, Distrust::ForeignGroup, Distrust::ForeignGroup},
        RuleCase{"root's 2775 directory of a foreign group", 0, kForeignGroup, S_IFDIR | 02775,
                 Distrust::ForeignGroup, Distrust::ForeignGroup, Distrust::ForeignGroup},
        // The sticky bit keeps a folder further up from swapping the
        // operator's folder below it, whoever else may write there.
        RuleCase{"root's sticky 3775 of a foreign group", 0, kForeignGroup, S_IFDIR | 03775,
                 Distrust::ForeignGroup, Distrust::ForeignGroup, kNone},
        RuleCase{"root's 755 of a foreign group", 0, kForeignGroup, S_IFREG | 0755, kNone, kNone,
                 kNone},
        RuleCase{"another user's 755", kOther, kOwnGroup, S_IFREG | 0755, Distrust::ForeignOwner,
                 Distrust::ForeignOwner, Distrust::ForeignOwner},
        RuleCase{"another user's 777", kOther, kOwnGroup, S_IFREG | 0777, Distrust::ForeignOwner,
                 Distrust::ForeignOwner, Distrust::ForeignOwner},
        RuleCase{"another user's sticky 1777", kOther, kOwnGroup, S_IFDIR | 01777,
                 Distrust::ForeignOwner, Distrust::ForeignOwner, Distrust::ForeignOwner},
        RuleCase{"world-writable 757", kOperator, kOwnGroup, S_IFREG | 0757,
                 Distrust::WritableByAll, Distrust::OpenDirectory, Distrust::OpenAncestor},
        RuleCase{"sticky 1777", 0, 0, S_IFDIR | 01777, Distrust::WritableByAll,
                 Distrust::OpenDirectory, kNone},
        RuleCase{"operator's link", kOperator, kForeignGroup, S_IFLNK | 0777, kNone,
                 Distrust::OpenDirectory, Distrust::OpenAncestor},
        RuleCase{"another user's link", kOther, kOwnGroup, S_IFLNK | 0777, Distrust::ForeignOwner,
                 Distrust::ForeignOwner, Distrust::ForeignOwner}));

// A tree of directories whose modes and owners the cases set; the search
// path is `trusted`, which holds a good INDEXALL.BAT.
class ProgramTrust : public ExternalCommands {
protected:
    void SetUp() override {
        fs::create_directories(trusted());
        fs::permissions(trusted(), fs::perms(0755));
        writeScript(trusted() / "INDEXALL.BAT", "exit 0");
        session_.searchPath = trusted().string();
    }

    fs::path trusted() const { return scratch_.root() / "trusted"; }
    fs::path game() const { return scratch_.game(); }

    void setMode(const fs::path& path, unsigned mode) { fs::permissions(path, fs::perms(mode)); }

    // Owned by neither the operator nor root; only root can give a file away.
    static bool canGiveAway() { return ::geteuid() == 0; }
    // As a refusal names it: there may be no account of that number.
    static std::string otherName() {
        const passwd* entry = ::getpwuid(kOther);
        return entry != nullptr ? entry->pw_name : std::to_string(kOther);
    }
    void giveAway(const fs::path& path) {
        ASSERT_EQ(::lchown(path.c_str(), kOther, static_cast<gid_t>(-1)), 0);
    }

    void expectSkipped(std::string_view typed, const fs::path& candidate, const std::string& why) {
        const Lookup lookup = findExternal(typed, session_);
        ASSERT_TRUE(lookup.program.has_value());
        EXPECT_EQ(lookup.program->path, trusted() / "INDEXALL.BAT");
        EXPECT_EQ(lookup.skipped,
                  std::vector<std::string>{"Skipped " + candidate.string() + ": " + why});
    }

    void expectFound(std::string_view typed, const fs::path& candidate, const fs::path& real) {
        const Lookup lookup = findExternal(typed, session_);
        ASSERT_TRUE(lookup.program.has_value());
        EXPECT_EQ(lookup.program->path, candidate);
        EXPECT_TRUE(isFile(lookup.program->opened, real));
        EXPECT_TRUE(lookup.skipped.empty()) << lookup.skipped.front();
    }
};

TEST_F(ProgramTrust, WorldWritableDirectorySuppliesNoProgramStickyOrNot) {
    writeScript(game() / "indexall.bat", "exit 0");
    for (const unsigned mode : {0777u, 01777u, 0773u}) {
        setMode(game(), mode);
        expectSkipped("INDEXALL", game() / "indexall.bat",
                      "directory " + game().string() + " is writable by everyone");
    }
}

TEST_F(ProgramTrust, OwnAndGroupWritableDirectoriesSupplyPrograms) {
    writeScript(game() / "Igm", "exit 0");
    for (const unsigned mode : {0700u, 0755u, 0775u, 02775u}) {
        setMode(game(), mode);
        expectFound("igm", game() / "Igm", game() / "Igm");
    }
}

TEST_F(ProgramTrust, WorldWritableProgramIsSkipped) {
    writeScript(game() / "INDEXALL", "exit 0");
    setMode(game() / "INDEXALL", 0777);
    expectSkipped("indexall", game() / "INDEXALL", "writable by everyone");
}

TEST_F(ProgramTrust, ProgramOfAnotherUserIsSkipped) {
    if (!canGiveAway()) GTEST_SKIP() << "only root can give a file away";
    writeScript(game() / "INDEXALL.COM", "exit 0");
    giveAway(game() / "INDEXALL.COM");
    expectSkipped("indexall", game() / "INDEXALL.COM", "owned by user " + otherName());
}

// Every name on the way counts, and what runs is the file at the end.
TEST_F(ProgramTrust, LinksAreFollowedToTheFileThatRuns) {
    const fs::path open = scratch_.root() / "open";
    fs::create_directory(open);
    setMode(open, 01777);
    writeScript(open / "planted", "exit 0");
    fs::create_symlink(open / "planted", game() / "INDEXALL");
    expectSkipped("indexall", game() / "INDEXALL",
                  "directory " + open.string() + " is writable by everyone");

    fs::remove(game() / "INDEXALL");
    fs::create_symlink("../trusted/INDEXALL.BAT", game() / "Indexall");
    expectFound("indexall", game() / "Indexall", trusted() / "INDEXALL.BAT");

    // A link on the way that leads on to the planted file.
    fs::remove(game() / "Indexall");
    const fs::path middle = scratch_.root() / "middle";
    fs::create_directory(middle);
    fs::create_symlink(open / "planted", middle / "hop");
    fs::create_symlink("../middle/hop", game() / "INDEXALL.EXE");
    expectSkipped("indexall", game() / "INDEXALL.EXE",
                  "directory " + open.string() + " is writable by everyone");
}

TEST_F(ProgramTrust, LinkOfAnotherUserIsSkippedWhereverItLeads) {
    if (!canGiveAway()) GTEST_SKIP() << "only root can give a link away";
    fs::create_symlink(trusted() / "INDEXALL.BAT", game() / "INDEXALL");
    giveAway(game() / "INDEXALL");
    expectSkipped("indexall", game() / "INDEXALL", "owned by user " + otherName());
}

// A directory further up that anyone may rename in could swap the whole
// directory below it; the sticky bit (as on /tmp) forbids that.
TEST_F(ProgramTrust, OpenDirectoryFurtherUpNeedsTheStickyBit) {
    const fs::path open = scratch_.root() / "open";
    fs::create_directories(open / "bin");
    setMode(open / "bin", 0755);
    writeScript(open / "bin" / "Igm", "exit 0");
    setMode(open, 0777);
    session_.searchPath = (open / "bin").string() + ":" + trusted().string();
    const Lookup lookup = findExternal("igm", session_);
    EXPECT_FALSE(lookup.program.has_value());
    EXPECT_EQ(lookup.skipped, std::vector<std::string>{
                                  "Skipped " + (open / "bin" / "Igm").string() + ": directory " +
                                  open.string() + " is writable by everyone"});
    setMode(open, 01777);
    expectFound("igm", open / "bin" / "Igm", open / "bin" / "Igm");
}

TEST_F(ProgramTrust, SystemProgramsReachedByLinksRun) {
    const fs::path real = fs::canonical("/bin/true");
    fs::create_symlink("/bin/true", game() / "Igm");
    expectFound("igm", game() / "Igm", real);
}

// On the line: each file passed over gets its line on standard error, and
// the planted program never runs.
TEST_F(ProgramTrust, SkippedProgramIsReportedAndNeverRun) {
    writeScript(game() / "indexall.bat", "touch planted-ran");
    setMode(game(), 0777);
    session_.searchPath = "";
    const std::string skipped = "Skipped " + (game() / "indexall.bat").string() + ": directory " +
                                game().string() + " is writable by everyone\n";
    const LineResult alone = run("INDEXALL");
    EXPECT_EQ(alone.status, 1);
    EXPECT_EQ(alone.out, "");
    EXPECT_EQ(alone.err, skipped + "Bad command or file name\n");

    writeRecorder(trusted() / "INDEXALL.BAT");
    session_.searchPath = trusted().string();
    const LineResult found = run("indexall x >nul");
    EXPECT_EQ(found.status, 0);
    EXPECT_EQ(found.err, skipped);
    EXPECT_EQ(recorded(), game().string() + "\nx\n");
    EXPECT_FALSE(fs::exists(game() / "planted-ran"));
}

// What starts is the file that was opened and checked, not a name looked up
// again: exchanging the file or re-pointing a link after the check changes
// nothing about what runs.
struct SwapCase {
    const char* what;
    bool throughLink;  // Igm is a link to trusted/Real, re-pointed after the check
};

void PrintTo(const SwapCase& c, std::ostream* os) { *os << c.what; }

class SwapAfterCheck : public ProgramTrust, public ::testing::WithParamInterface<SwapCase> {};

TEST_P(SwapAfterCheck, StartsTheCheckedFile) {
    const std::string writes = "echo \"$1\" > '" + record().string() + "'; echo ";
    const fs::path checked = GetParam().throughLink ? trusted() / "Real" : game() / "Igm";
    writeScript(checked, writes + "checked >> '" + record().string() + "'");
    writeScript(game() / "other", writes + "other >> '" + record().string() + "'");
    if (GetParam().throughLink) fs::create_symlink(checked, game() / "Igm");
    const Lookup lookup = findExternal("igm", session_);
    ASSERT_TRUE(lookup.program.has_value());

    if (GetParam().throughLink) {
        fs::remove(game() / "Igm");
        fs::create_symlink(game() / "other", game() / "Igm");
    } else {
        fs::rename(game() / "other", game() / "Igm");
    }
    const int out = ::open((scratch_.capture() / "out").c_str(),
                           O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    EXPECT_EQ(runExternal(*lookup.program, {"word"}, session_, Streams{0, out, out}), 0);
    ::close(out);
    EXPECT_EQ(recorded(), "word\nchecked\n");
    EXPECT_EQ(readFile(scratch_.capture() / "out"), "");
}

INSTANTIATE_TEST_SUITE_P(Table, SwapAfterCheck,
                         ::testing::Values(SwapCase{"file exchanged", false},
                                           SwapCase{"link re-pointed", true}));

// A script's interpreter passes the same rule; the script gets its own
// words after the checked script itself.
struct InterpreterCase {
    const char* what;
    std::string firstLine;     // "@" stands for the tools directory
    unsigned interpreterMode;  // of tools/sh, a copy of the system shell
    std::string problem;       // "" when the script runs; "@" as above
};

void PrintTo(const InterpreterCase& c, std::ostream* os) { *os << c.what; }

class ScriptInterpreter : public ProgramTrust,
                          public ::testing::WithParamInterface<InterpreterCase> {
protected:
    fs::path tools() const { return scratch_.root() / "tools"; }
    static std::string placed(std::string text, const fs::path& tools) {
        for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@'))
            text.replace(at, 1, tools.string());
        return text;
    }
};

TEST_P(ScriptInterpreter, PassesTheSameRule) {
    const InterpreterCase& c = GetParam();
    fs::create_directory(tools());
    fs::copy_file("/bin/sh", tools() / "sh");
    setMode(tools() / "sh", c.interpreterMode);
    writeScript(tools() / "script-shell", "exec /bin/sh \"$@\"");
    writeFile(game() / "Igm", placed(c.firstLine, tools()) + "\nprintf '%s\\n' \"$@\" > '" +
                                  record().string() + "'\n");
    setMode(game() / "Igm", 0755);
    const LineResult result = run("igm a b");
    if (c.problem.empty()) {
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(recorded(), "a\nb\n");
    } else {
        EXPECT_EQ(result.err, "Skipped " + (game() / "Igm").string() + ": " +
                                  placed(c.problem, tools()) + "\nBad command or file name\n");
        EXPECT_FALSE(fs::exists(record()));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScriptInterpreter,
    ::testing::Values(InterpreterCase{"trusted", "#!@/sh", 0755, ""},
                      InterpreterCase{"with an argument and spaces", "#! @/sh  -e ", 0755, ""},
                      InterpreterCase{"writable by everyone", "#!@/sh", 0757,
                                      "interpreter @/sh: writable by everyone"},
                      InterpreterCase{"relative", "#!sh", 0755,
                                      "interpreter sh is not an absolute path"},
                      InterpreterCase{"missing", "#!@/none", 0755, "interpreter @/none: missing"},
                      InterpreterCase{"a script itself", "#!@/script-shell", 0755,
                                      "interpreter @/script-shell is a script itself"}));

}  // namespace
}  // namespace vorsk::cmd
