#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "interpreter/dos_runner.h"
#include "interpreter/dosbox_profile.h"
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

// Sets an environment variable for one test and puts the old value back.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedVariable() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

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
    fs::create_directory(bin());
    const fs::path started = scratch_.root() / "started";
    // Records how it was started and ends without running anything.
    writeScript(bin() / "emulator", "printf '%s\\n' \"$HOME\" \"$SDL_VIDEODRIVER\" \"$1\" > '" +
                                        started.string() + "'");
    const ScopedVariable chosen(std::string(kEmulatorVariable).c_str(),
                                (bin() / "emulator").c_str());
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
    fs::create_directory(bin());
    const fs::path started = scratch_.root() / "started";
    writeScript(bin() / "emulator", "touch '" + started.string() + "'");
    const ScopedVariable chosen(std::string(kEmulatorVariable).c_str(),
                                (bin() / "emulator").c_str());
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

// Where the private folder is made: TMPDIR when no other account can
// change it, else /tmp with a line saying why.
TEST_F(DosPrograms, ThePrivateFolderIsMadeOnlyInATemporaryFolderOthersCannotChange) {
    REQUIRE_PROGRAM("tail_recorder.com", "IGM.COM");
    fs::create_directory(bin());
    const fs::path started = scratch_.root() / "started";
    writeScript(bin() / "emulator", "printf '%s\\n' \"$HOME\" > '" + started.string() + "'");
    const ScopedVariable chosen(std::string(kEmulatorVariable).c_str(),
                                (bin() / "emulator").c_str());
    struct Case {
        mode_t mode;
        bool used;
    };
    for (const Case c : {Case{0700, true}, Case{01777, true}, Case{0777, false}}) {
        ::chmod(temporary().c_str(), c.mode);
        const LineResult result = run("Igm");
        const std::string home = readFile(started);
        const std::string skipped = "Skipped " + temporary().string() + ": directory " +
                                    temporary().string() + " is writable by everyone\n";
        EXPECT_EQ(home.starts_with(temporary().string() + "/vorskdos."), c.used) << home;
        EXPECT_EQ(home.starts_with("/tmp/vorskdos."), !c.used) << home;
        EXPECT_EQ(result.err, (c.used ? "" : skipped) + "IGM.COM could not be run in dosbox\n");
        EXPECT_FALSE(fs::exists(fs::path(home).parent_path())) << "left behind: " << home;
    }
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
