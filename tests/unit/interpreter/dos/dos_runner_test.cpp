#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "interpreter/dos/dos_runner.h"
#include "interpreter/dos/dosbox_profile.h"
#include "interpreter/scratch_directory.h"
#include "process/trust_rule.h"
#include "support/scoped_variable.h"

namespace vorsk::cmd {
namespace {

using vorsk::testing::ScopedVariable;

namespace fs = std::filesystem;

using testing::LineResult;
using testing::readFile;
using testing::runCaptured;
using testing::ScratchDirectory;
using testing::writeFile;
using testing::writeScript;

std::optional<fs::path> onPath(std::string_view name) {
    const char* path = std::getenv("PATH");
    std::string_view rest = path != nullptr ? path : "";
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const fs::path candidate = fs::path(std::string(rest.substr(0, colon))) / name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
    return std::nullopt;
}

class DosPrograms : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(temporary());
        if (const char* path = std::getenv("PATH")) session_.searchPath = path;
    }

    fs::path temporary() const { return scratch_.root() / "tmp"; }
    fs::path bin() const { return scratch_.root() / "bin"; }

    // A test program from tests/dos, copied as DOS would get it: mode 644.
    bool install(std::string_view program, std::string_view name) {
#ifdef VORSK_DOS_PROGRAMS
        const fs::path target = scratch_.game() / name;
        std::error_code error;
        fs::copy_file(fs::path(VORSK_DOS_PROGRAMS) / program, target, error);
        ::chmod(target.c_str(), 0644);
        return !error;
#else
        (void)program;
        (void)name;
        return false;
#endif
    }

    LineResult run(std::string_view line) { return runCaptured(line, session_, scratch_); }

    // Where a stand-in emulator leaves what it saw.
    fs::path startedMark() const { return scratch_.root() / "started"; }

    // A shell script in bin/ started in the emulator's place.
    void useEmulatorScript(const std::string& body) {
        fs::create_directories(bin());
        writeScript(bin() / "emulator", body);
        ::setenv(std::string(kEmulatorVariable).c_str(), (bin() / "emulator").c_str(), 1);
    }

    bool leftBehind() const { return !fs::is_empty(temporary()); }

    ScratchDirectory scratch_;
    Session session_ = scratch_.session();
    ScopedVariable temporaryFolder_{"TMPDIR", temporary().c_str()};
    ScopedVariable emulator_{std::string(kEmulatorVariable).c_str(), nullptr};
};

#define REQUIRE_PROGRAM(program, name) \
    if (!install(program, name)) GTEST_SKIP() << "nasm was not found: no DOS test programs"
#define REQUIRE_EMULATOR() \
    if (!onPath("dosbox")) GTEST_SKIP() << "dosbox is not installed (make deps installs it)"

TEST_F(DosPrograms, AnExeRunsWithItsOutputOnStandardOutputAndItsExitCodeAsStatus) {
    REQUIRE_PROGRAM("exit_code.exe", "TOOL.EXE");
    REQUIRE_EMULATOR();
    const LineResult result = run("tool 42");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, "DOS program ran\n");
    EXPECT_EQ(result.status, 42);
    EXPECT_EQ(readFile(scratch_.game() / "CREATED.TXT"), "made by DOS\r\n")
        << "C: is the current directory";
    EXPECT_FALSE(leftBehind()) << "the private folder is removed";
    EXPECT_EQ(run("TOOL.EXE").status, 0);
    EXPECT_EQ(run("TOOL.EXE 255").status, 255);
}

// As on the PC: C:\TOOL.COM, whose files are beside it in the game folder,
// and what it writes there stays there.
TEST_F(DosPrograms, AToolInTheGameFolderRunsAsItselfOnDriveCAndWorksBesideItself) {
    REQUIRE_PROGRAM("beside_itself.com", "tool.com");
    REQUIRE_EMULATOR();
    writeFile(scratch_.game() / "BESIDE.DAT", "the game's data");
    const LineResult result = run("tool");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(readFile(scratch_.game() / "BESIDE.LOG"), "C:\\TOOL.COM the game's data");
    EXPECT_FALSE(leftBehind());
}

// What the emulator cannot give a tool that a PC would: said when the tool
// ends failing after it asked.
TEST_F(DosPrograms, AToolThatFailsForWhatTheEmulatorLacksIsToldSo) {
    struct Case {
        const char* program;
        const char* name;
        const char* line;
    };
    const Case cases[] = {
        {"record_lock.com", "LOCKER.COM",
         "LOCKER.COM asked for record locks or SHARE, which dosbox does not provide\n"},
        {"needs_dpmi.com", "TOOL32.COM",
         "TOOL32.COM asked for 32-bit DPMI services, which dosbox does not provide\n"},
    };
    REQUIRE_EMULATOR();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        REQUIRE_PROGRAM(c.program, c.name);
        const LineResult result = run(c.name);
        EXPECT_EQ(result.status, 1);  // the lock's error, "invalid function"; the tool's own
        EXPECT_EQ(result.err, c.line);
    }
    EXPECT_FALSE(fs::exists(scratch_.game() / "LOCKED.TMP"));
    EXPECT_FALSE(leftBehind());
}

TEST_F(DosPrograms, AComGetsItsTailAsDosPassesItAndItsOutputFollowsTheLinesRedirection) {
    REQUIRE_PROGRAM("tail_recorder.com", "igm.com");
    REQUIRE_EMULATOR();
    const LineResult quiet = run("Igm Vorskl >nul");
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(readFile(scratch_.game() / "TAIL.TXT"), " Vorskl");
    const LineResult loud = run("IGM.COM  two   words  100%");
    EXPECT_EQ(loud.out, "Tail recorded\n");
    EXPECT_EQ(readFile(scratch_.game() / "TAIL.TXT"), " two   words  100%");
    EXPECT_FALSE(leftBehind());
}

TEST_F(DosPrograms, ATailDosCannotTakeIsRefusedAndNothingRuns) {
    REQUIRE_PROGRAM("tail_recorder.com", "IGM.COM");
    const std::vector<std::string> lines = {"Igm \"a|b\"", "Igm \"a>b\"", "Igm \"open",
                                            "Igm " + std::string(126, 'x')};
    for (const std::string& line : lines) {
        const LineResult result = run(line);
        EXPECT_EQ(result.status, 1) << line;
        EXPECT_TRUE(result.err.find("DOS program") != std::string::npos) << result.err;
        EXPECT_FALSE(fs::exists(scratch_.game() / "TAIL.TXT")) << line;
    }
}

TEST_F(DosPrograms, WithoutAnEmulatorOneLineNamesTheFile) {
    REQUIRE_PROGRAM("tail_recorder.com", "IGM.COM");
    fs::create_directory(bin());
    session_.searchPath = bin().string();
    const LineResult result = run("Igm Vorskl");
    EXPECT_EQ(result.err, "IGM.COM is a DOS program; install dosbox to run it\n");
    EXPECT_EQ(result.status, 1);
}

TEST_F(DosPrograms, TheVariableChoosesTheEmulatorAndARunThatRecordsNothingFails) {
    REQUIRE_PROGRAM("tail_recorder.com", "IGM.COM");
    const fs::path started = startedMark();
    // Records how it was started and ends without running anything.
    useEmulatorScript(
        "printf '%s\\n' \"$(readlink -f \"$HOME\")\" \"$SDL_VIDEODRIVER\" \"$1\" > '" +
        started.string() + "'");
    const LineResult result = run("Igm Vorskl");
    EXPECT_EQ(result.err, "IGM.COM could not be run in dosbox\n");
    EXPECT_EQ(result.status, 1);
    const std::string recorded = readFile(started);
    EXPECT_TRUE(recorded.starts_with(temporary().string() + "/vorskdos."))
        << "a private HOME: " << recorded;
    EXPECT_NE(recorded.find("\ndummy\n-conf\n"), std::string::npos) << recorded;
    EXPECT_FALSE(leftBehind());
}

// An emulator that passes every check but that the system will not start
// is named with the system's reason, not taken for a run that went wrong.
TEST_F(DosPrograms, AnEmulatorThatCannotStartIsNamedWithTheReason) {
    REQUIRE_PROGRAM("tail_recorder.com", "IGM.COM");
    fs::create_directory(bin());
    const fs::path emulator = bin() / "emulator";
    writeFile(emulator, "neither a program nor a script\n");
    fs::permissions(emulator, fs::perms::owner_all);
    const ScopedVariable chosen(std::string(kEmulatorVariable).c_str(), emulator.c_str());
    const LineResult result = run("Igm Vorskl");
    EXPECT_EQ(result.err, "Cannot start " + emulator.string() + ": Exec format error\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_FALSE(leftBehind());
}

TEST_F(DosPrograms, AnEmulatorAnyoneCouldHavePlantedIsPassedOver) {
    REQUIRE_PROGRAM("tail_recorder.com", "IGM.COM");
    const fs::path world = scratch_.root() / "world";
    fs::create_directory(world);
    ::chmod(world.c_str(), 0777);
    const fs::path planted = scratch_.root() / "planted-ran";
    writeScript(world / "dosbox", "touch '" + planted.string() + "'");
    session_.searchPath = world.string();
    const LineResult result = run("Igm Vorskl");
    EXPECT_EQ(result.err,
              "Skipped " + (world / "dosbox").string() + ": directory " + world.string() +
                  " is writable by everyone\nIGM.COM is a DOS program; dosbox was refused\n");
    EXPECT_FALSE(fs::exists(planted));
}

TEST_F(DosPrograms, AnEmulatorNamedByTheVariableThatIsMissingIsNamed) {
    REQUIRE_PROGRAM("tail_recorder.com", "IGM.COM");
    const std::string missing = (scratch_.root() / "no-such-emulator").string();
    const ScopedVariable chosen(std::string(kEmulatorVariable).c_str(), missing.c_str());
    const LineResult result = run("Igm Vorskl");
    EXPECT_EQ(result.err, "IGM.COM is a DOS program; " + missing + " was not found\n");
    EXPECT_EQ(result.status, 1);
}

TEST_F(DosPrograms, ADeviceNameIsRefusedBeforeAnythingStarts) {
    const fs::path started = startedMark();
    useEmulatorScript("touch '" + started.string() + "'");
    const std::pair<std::string, std::string> programs[] = {{"tail_recorder.com", "NUL.COM"},
                                                            {"tail_recorder.com", "con.com"},
                                                            {"tail_recorder.com", "Clock$.com"},
                                                            {"exit_code.exe", "LPT1.EXE"}};
    for (const auto& [program, name] : programs) {
        REQUIRE_PROGRAM(program, name);
        const LineResult result = run(name);
        EXPECT_EQ(result.err, name + " has the name of a DOS device and cannot run\n");
        EXPECT_EQ(result.status, 1) << name;
        fs::remove(scratch_.game() / name);
    }
    EXPECT_FALSE(fs::exists(started)) << "the emulator was started";
}

// The emulator works in its private folder, never the game's, and its C:
// is the folder the session holds, even after that folder's name has been
// given to another one.
TEST_F(DosPrograms, TheEmulatorStartsInThePrivateFolderWithTheHeldFolderAsDriveC) {
    REQUIRE_PROGRAM("tail_recorder.com", "IGM.COM");
    writeFile(scratch_.game() / "MARK", "held\n");
    const fs::path started = startedMark();
    useEmulatorScript(
        "mounted=$(sed -n 's/^MOUNT C \"\\(.*\\)\"$/\\1/p' \"$2\")\n"
        "{ pwd -P; cat \"$mounted/MARK\"; } > '" +
        started.string() + "'");
    fs::rename(scratch_.game(), scratch_.root() / "moved");
    fs::create_directory(scratch_.game());
    writeFile(scratch_.game() / "MARK", "another\n");
    run("Igm");
    const std::string given = readFile(started);
    EXPECT_TRUE(given.starts_with(fs::canonical(temporary()).string() + "/vorskdos.")) << given;
    EXPECT_TRUE(given.ends_with("\nheld\n")) << given;
}

// Drive C: is the folder the program writes in: one that another account
// could fill with links (or swap files in) is refused before anything starts,
// even when the program itself comes from a trusted folder on PATH.
TEST_F(DosPrograms, ADosProgramRunsOnlyWhenNoOtherAccountCanChangeDriveC) {
    REQUIRE_PROGRAM("tail_recorder.com", "IGM.COM");
    fs::create_directory(bin());
    fs::rename(scratch_.game() / "IGM.COM", bin() / "IGM.COM");
    session_.searchPath = bin().string();
    const fs::path started = startedMark();
    useEmulatorScript("touch '" + started.string() + "'");
    struct Case {
        mode_t mode;
        const char* problem;  // empty: the emulator starts
    };
    for (const Case c : {Case{0755, ""}, Case{0777, "writable by everyone"},
                         Case{01777, "writable by everyone"}}) {
        ::chmod(scratch_.game().c_str(), c.mode);
        const LineResult result = run("Igm");
        const std::string problem(c.problem);
        EXPECT_EQ(result.err, problem.empty()
                                  ? "IGM.COM could not be run in dosbox\n"
                                  : "IGM.COM not run: directory " + scratch_.game().string() +
                                        " is " + problem + "\n")
            << std::oct << c.mode;
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(fs::exists(started), problem.empty()) << std::oct << c.mode;
        fs::remove(started);
    }
}

// Where the private folder is made: TMPDIR when nobody else can move it
// there (sticky, or writable by the operator alone: not by a group of the
// operator's either), else /tmp with a line saying why.
TEST_F(DosPrograms, ThePrivateFolderIsMadeOnlyInATemporaryFolderOthersCannotChange) {
    REQUIRE_PROGRAM("tail_recorder.com", "IGM.COM");
    const fs::path started = startedMark();
    useEmulatorScript("readlink -f \"$HOME\" > '" + started.string() + "'");
    struct Case {
        mode_t mode;
        const char* problem;  // empty: TMPDIR is used
    };
    // The folder's group is one of the operator's own.
    ASSERT_EQ(::chown(temporary().c_str(), ::geteuid(), ::getegid()), 0);
    const std::string group = verdictText({Distrust::GroupTemporary, ::getegid()});
    for (const Case c : {Case{0700, ""}, Case{01777, ""}, Case{01770, ""},
                         Case{0777, "writable by everyone"}, Case{0770, group.c_str()}}) {
        const bool used = *c.problem == '\0';
        ::chmod(temporary().c_str(), c.mode);
        const LineResult result = run("Igm");
        const std::string home = readFile(started);
        const std::string skipped = "Skipped " + temporary().string() + ": directory " +
                                    temporary().string() + " is " + c.problem + "\n";
        EXPECT_EQ(home.starts_with(temporary().string() + "/vorskdos."), used) << home;
        EXPECT_EQ(home.starts_with("/tmp/vorskdos."), !used) << home;
        EXPECT_EQ(result.err, (used ? "" : skipped) + "IGM.COM could not be run in dosbox\n");
        EXPECT_FALSE(fs::exists(fs::path(home).parent_path())) << "left behind: " << home;
    }
}

// The emulator is given names through the folder's descriptor: TMPDIR's
// link re-pointed before it looks (the worst moment) changes nothing
// about what it reads.
TEST_F(DosPrograms, TheEmulatorFindsThePrivateFolderThroughItsDescriptorNotByName) {
    REQUIRE_PROGRAM("tail_recorder.com", "IGM.COM");
    const fs::path started = startedMark();
    const fs::path link = scratch_.root() / "link";
    const fs::path elsewhere = scratch_.root() / "elsewhere";
    fs::create_directory(elsewhere);
    fs::create_directory_symlink(temporary(), link);
    useEmulatorScript("ln -sfn '" + elsewhere.string() + "' '" + link.string() +
                      "'; readlink -f \"$HOME\" \"$2\" > '" + started.string() +
                      "'; grep -c autoexec \"$2\" >> '" + started.string() + "'");
    const ScopedVariable linked("TMPDIR", link.c_str());
    run("Igm");
    const std::string given = readFile(started);
    const std::string inside = fs::canonical(temporary()).string() + "/vorskdos.";
    EXPECT_TRUE(given.starts_with(inside)) << given;
    EXPECT_NE(given.find("\n" + inside), std::string::npos) << "the configuration: " << given;
    EXPECT_TRUE(given.ends_with("\n1\n")) << "its configuration read: " << given;
    EXPECT_FALSE(leftBehind());
}

TEST_F(DosPrograms, AProgramWithTheNameOfTheRunnersOwnBatchRuns) {
    REQUIRE_EMULATOR();
    writeFile(scratch_.game() / "RUN.BAT", "@ECHO OFF\r\nECHO batch ran\r\n");
    ::chmod((scratch_.game() / "RUN.BAT").c_str(), 0644);
    const LineResult result = run("run");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, "batch ran\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_FALSE(leftBehind());
}

TEST_F(DosPrograms, AFileWithoutExecuteBitThatIsNoDosProgramIsPassedOver) {
    for (const auto& [name, bytes] : {std::pair<std::string, std::string>{"tool.exe",
                                                                          "\x7f"
                                                                          "ELF\x02\x01"},
                                      {"tool.bat", "#!/bin/sh\ntouch ran\n"}}) {
        writeFile(scratch_.game() / name, bytes);
        ::chmod((scratch_.game() / name).c_str(), 0644);
        const LineResult result = run("tool");
        EXPECT_EQ(result.err, "Bad command or file name\n") << name;
        fs::remove(scratch_.game() / name);
    }
}

}  // namespace
}  // namespace vorsk::cmd
