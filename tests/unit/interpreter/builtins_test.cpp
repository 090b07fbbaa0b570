#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "scratch_directory.h"

namespace vorsk::cmd {
namespace {

namespace fs = std::filesystem;

using testing::LineResult;
using testing::readFile;
using testing::runCaptured;
using testing::ScratchDirectory;
using testing::writeFile;

class BuiltinCommands : public ::testing::Test {
protected:
    LineResult run(std::string_view line) { return runCaptured(line, session_, scratch_); }

    ScratchDirectory scratch_;
    Session session_ = scratch_.session();
};

struct OutputCase {
    std::string line;
    int status;
    std::string out;
};

void PrintTo(const OutputCase& c, std::ostream* os) { *os << c.line; }

class BuiltinOutput : public BuiltinCommands, public ::testing::WithParamInterface<OutputCase> {
protected:
    void SetUp() override {
        writeFile(scratch_.game() / "Vorskl.Ref", "two\nlines\n");
        writeFile(scratch_.game() / "VorHot.Ref", "x");
        fs::create_directory(scratch_.game() / "Sub");
        ASSERT_EQ(::mkfifo((scratch_.game() / "Pipe").c_str(), 0644), 0);
        fs::create_symlink(scratch_.game() / "Pipe", scratch_.game() / "PipeLink");
    }
};

TEST_P(BuiltinOutput, PrintsOnStandardOutput) {
    const LineResult result = run(GetParam().line);
    EXPECT_EQ(result.status, GetParam().status);
    EXPECT_EQ(result.out, GetParam().out);
    EXPECT_EQ(result.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Echo, BuiltinOutput,
    ::testing::Values(OutputCase{"ECHO hello world", 0, "hello world\n"},
                      OutputCase{"echo   spaced  out  ", 0, "spaced  out\n"},
                      OutputCase{"echo \"quotes stay\"", 0, "\"quotes stay\"\n"},
                      OutputCase{"Echo", 0, "ECHO is on\n"}, OutputCase{"ECHO.", 0, "\n"},
                      OutputCase{"echo.hi there", 0, "hi there\n"},
                      OutputCase{"echo hi >nul", 0, ""}, OutputCase{"echo >nul hi", 0, ""},
                      OutputCase{"ECHO OFF", 0, ""},
                      OutputCase{"echo $HOME;`id`", 0, "$HOME;`id`\n"}));

INSTANTIATE_TEST_SUITE_P(
    Type, BuiltinOutput,
    ::testing::Values(
        OutputCase{"TYPE Vorskl.Ref", 0, "two\nlines\n"},
        OutputCase{"type Vorskl.Ref VorHot.Ref", 0, "two\nlines\nx"},
        OutputCase{"type Missing.Ref", 1, "File not found\n"},
        // what is no file is named for what it is, and never opened
        OutputCase{"type Sub", 1, "Not a regular file: Sub (a directory)\n"},
        OutputCase{"type Pipe", 1, "Not a regular file: Pipe (a pipe)\n"},
        OutputCase{"type PipeLink VorHot.Ref", 1, "Not a regular file: PipeLink (a pipe)\nx"},
        OutputCase{"type /dev/zero", 1, "Not a regular file: /dev/zero (a device)\n"},
        OutputCase{"type nul", 0, ""}, OutputCase{"TYPE Nul.Txt", 0, ""},
        OutputCase{"type prn", 1, "Device not available: prn\n"},
        OutputCase{"type Lpt1.Dat Vorskl.Ref", 1, "Device not available: Lpt1.Dat\ntwo\nlines\n"},
        OutputCase{"type con", 1, "Device not available: con\n"},
        OutputCase{"type", 1, "Required parameter missing\n"}));

INSTANTIATE_TEST_SUITE_P(Other, BuiltinOutput,
                         ::testing::Values(OutputCase{"REM anything > | < at all", 0, ""},
                                           OutputCase{"exit x", 1, "Invalid number\n"},
                                           OutputCase{"cd Missing", 1, "Invalid directory\n"},
                                           OutputCase{"cd Vorskl.Ref", 1, "Invalid directory\n"},
                                           OutputCase{"cd Sub Other", 1, "Too many parameters\n"},
                                           OutputCase{"dir *.xyz", 1, "File not found\n"},
                                           OutputCase{"dir nul", 1, "File not found\n"},
                                           OutputCase{"echo hi >/dev/null", 0, ""},
                                           OutputCase{"echo hi >NUL.TXT", 0, ""},
                                           OutputCase{"", 0, ""}, OutputCase{"   ", 0, ""}));

TEST_F(BuiltinCommands, EchoOffIsReported) {
    run("echo off");
    EXPECT_FALSE(session_.echoOn);
    EXPECT_EQ(run("ECHO").out, "ECHO is off\n");
    run("ECHO on");
    EXPECT_EQ(run("ECHO").out, "ECHO is on\n");
}

TEST_F(BuiltinCommands, OutputRedirectionCreatesTruncatesAndAppends) {
    EXPECT_EQ(run("echo one>Log.txt").status, 0);
    EXPECT_EQ(run("echo two >> Log.txt").status, 0);
    EXPECT_EQ(readFile(scratch_.game() / "Log.txt"), "one\ntwo\n");
    EXPECT_EQ(run("echo three > Log.txt").status, 0);
    EXPECT_EQ(readFile(scratch_.game() / "Log.txt"), "three\n");
    EXPECT_EQ(run("echo four >\"with space.txt\"").status, 0);
    EXPECT_EQ(readFile(scratch_.game() / "with space.txt"), "four\n");
    EXPECT_EQ(run(">Empty.txt").status, 0);
    EXPECT_EQ(readFile(scratch_.game() / "Empty.txt"), "");
}

// Caps the size of files this process writes, so that a runaway copy fails
// with EFBIG instead of filling the disk.
class FileSizeCap {
public:
    explicit FileSizeCap(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        savedSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit capped = saved_;
        capped.rlim_cur = std::min(bytes, saved_.rlim_max);
        ::setrlimit(RLIMIT_FSIZE, &capped);
    }
    ~FileSizeCap() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, savedSignal_);
    }
    FileSizeCap(const FileSizeCap&) = delete;
    FileSizeCap& operator=(const FileSizeCap&) = delete;

private:
    rlimit saved_{};
    void (*savedSignal_)(int) = SIG_DFL;
};

// CON is the terminal: what is typed there is read, what is written shows.
TEST_F(BuiltinCommands, ConIsTheTerminal) {
    writeFile(scratch_.console(), "typed\n");
    EXPECT_EQ(run("type con").out, "typed\n");
    EXPECT_EQ(run("TYPE CON: <nul").out, "typed\n");
    EXPECT_EQ(run("echo shown >Con").status, 0);
    EXPECT_EQ(readFile(scratch_.console()), "shown\n");
    EXPECT_FALSE(fs::exists(scratch_.game() / "Con"));
}

// A pseudo-terminal stands in for the operator's terminal.
TEST_F(BuiltinCommands, RedirectionToATerminalIsKept) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::string terminal = ::ptsname(master);
    const LineResult result = run("echo on the terminal >" + terminal);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    char buffer[64] = {};
    const ssize_t got = ::read(master, buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer, got > 0 ? static_cast<std::size_t>(got) : 0),
              "on the terminal\r\n");
    ::close(master);
}

// Files that report no size still hold text up to their end.
TEST_F(BuiltinCommands, TypeReadsFilesOfUnreportedSize) {
    const LineResult result = run("type /proc/self/status");
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(result.out.starts_with("Name:\t")) << result.out;
    EXPECT_NE(result.out.find("\nPid:\t"), std::string::npos);
}

struct WriteErrorCase {
    std::string line;
    int status;  // the line's own status, when its output is kept
};

void PrintTo(const WriteErrorCase& c, std::ostream* os) { *os << c.line; }

class WriteError : public BuiltinCommands, public ::testing::WithParamInterface<WriteErrorCase> {
protected:
    void SetUp() override { writeFile(scratch_.game() / "Vorskl.Ref", std::string(100000, 'v')); }
};

// Output that cannot be written is reported on the error stream, and the
// line fails, whatever its command would have returned.
TEST_P(WriteError, IsReportedAndFailsTheLine) {
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const fs::path errPath = scratch_.capture() / "err";
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int status = runLine(GetParam().line, session_, Streams{in, full, err});
    ::close(full);
    ::close(in);
    ::close(err);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(readFile(errPath), "Write error: No space left on device\n");
    EXPECT_EQ(run(GetParam().line).status, GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(Table, WriteError,
                         ::testing::Values(WriteErrorCase{"echo hi", 0}, WriteErrorCase{"ECHO.", 0},
                                           WriteErrorCase{"echo", 0}, WriteErrorCase{"dir", 0},
                                           WriteErrorCase{"type Vorskl.Ref", 0},
                                           WriteErrorCase{"cd", 0},
                                           WriteErrorCase{"del Missing", 1}));

TEST_F(BuiltinCommands, TypeAppendedToItsOwnFileCopiesItOnce) {
    writeFile(scratch_.game() / "Log.txt", "one\ntwo\n");
    const FileSizeCap cap(1 << 20);
    EXPECT_EQ(run("type Log.txt >> Log.txt").status, 0);
    EXPECT_EQ(readFile(scratch_.game() / "Log.txt"), "one\ntwo\none\ntwo\n");
    EXPECT_EQ(run("TYPE Log.txt > Log.txt").status, 0);
    EXPECT_EQ(readFile(scratch_.game() / "Log.txt"), "");
}

// Named again and again, it is copied as it was when TYPE began each time,
// not with the copies before it: it grows by its size at each name instead
// of doubling.
TEST_F(BuiltinCommands, TypeOfOneFileNamedAgainIntoItselfGrowsByItsSizeEachTime) {
    writeFile(scratch_.game() / "Log.txt", "ab\n");
    const FileSizeCap cap(1 << 20);
    EXPECT_EQ(run("type Log.txt Log.txt Log.txt Log.txt >> Log.txt").status, 0);
    EXPECT_EQ(readFile(scratch_.game() / "Log.txt"), "ab\nab\nab\nab\nab\n");
}

// Empty when TYPE began, its own output stays the lines TYPE wrote: it is
// not taken for a file that reports no size and copied into itself.
TEST_F(BuiltinCommands, TypeIntoItsOwnEmptiedFileCopiesNothingOfIt) {
    writeFile(scratch_.game() / "Log.txt", "old\n");
    const FileSizeCap cap(1 << 20);
    const std::string notFound = run("type Missing").out;
    EXPECT_EQ(run("type Missing Log.txt Log.txt Log.txt > Log.txt").status, 1);
    EXPECT_EQ(readFile(scratch_.game() / "Log.txt"), notFound);
}

struct RejectedCase {
    std::string line;
    std::string err;
};

void PrintTo(const RejectedCase& c, std::ostream* os) { *os << c.line; }

class RejectedLine : public BuiltinCommands, public ::testing::WithParamInterface<RejectedCase> {
protected:
    void SetUp() override {
        fs::create_directory(scratch_.game() / "Sub");
        ASSERT_EQ(::mkfifo((scratch_.game() / "Pipe").c_str(), 0644), 0);
        fs::create_symlink(scratch_.game() / "Pipe", scratch_.game() / "PipeLink");
    }
};

// A faulty line or redirection runs nothing: the ECHO below would otherwise
// leave Made.txt behind or print.
TEST_P(RejectedLine, ReportsOnStandardErrorAndRunsNothing) {
    const LineResult result = run(GetParam().line);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, GetParam().err);
    // Made2.txt: the target is opened before the command is looked up, as on DOS.
    std::set<std::string> entries;
    for (const auto& entry : fs::directory_iterator(scratch_.game()))
        entries.insert(entry.path().filename());
    entries.erase("Made2.txt");
    EXPECT_EQ(entries, (std::set<std::string>{"Pipe", "PipeLink", "Sub"}));
}

INSTANTIATE_TEST_SUITE_P(
    Table, RejectedLine,
    ::testing::Values(
        RejectedCase{"echo x >Missing/Made.txt", "File creation error\n"},
        RejectedCase{"echo x >Sub", "File creation error\n"},
        RejectedCase{"echo x >\"\"", "File creation error\n"},
        RejectedCase{"echo x <Missing.txt >Made.txt", "File not found\n"},
        RejectedCase{"echo x <Sub", "File not found\n"}, RejectedCase{"echo x >", "Syntax error\n"},
        RejectedCase{">", "Syntax error\n"}, RejectedCase{"echo x >Made.txt <", "Syntax error\n"},
        RejectedCase{"echo x | Made.txt", "Pipes are not supported\n"},
        RejectedCase{std::string("echo x\0y >Made.txt", 18), "Invalid character in command line\n"},
        RejectedCase{"NoSuchCommand >Made2.txt", "Bad command or file name\n"},
        RejectedCase{"echo x >" + std::string(5000, 'M'), "File creation error\n"},
        // Pipes and devices other than the null device and terminals could block
        // or never end; the ports have no counterpart here.
        RejectedCase{"echo x >Pipe", "Not a regular file: Pipe\n"},
        RejectedCase{"echo x >>PipeLink", "Not a regular file: PipeLink\n"},
        RejectedCase{"echo x <Pipe >Made.txt", "Not a regular file: Pipe\n"},
        RejectedCase{"echo x >/dev/full", "Not a regular file: /dev/full\n"},
        RejectedCase{"echo x </dev/zero", "Not a regular file: /dev/zero\n"},
        RejectedCase{"echo x >prn", "Device not available: prn\n"},
        RejectedCase{"echo x >>LPT1.TXT", "Device not available: LPT1.TXT\n"},
        RejectedCase{"echo x <aux", "Device not available: aux\n"},
        RejectedCase{"echo x >Com3:", "Device not available: Com3:\n"},
        RejectedCase{"echo x >con", "Device not available: con\n"},
        RejectedCase{std::string(5000, 'M') + " >Made2.txt", "Bad command or file name\n"}));

TEST_F(BuiltinCommands, CdChangesTheSessionDirectoryOnly) {
    const fs::path before = fs::current_path();
    fs::create_directories(scratch_.game() / "Sub" / "Deeper");

    EXPECT_EQ(run("cd").out, scratch_.game().string() + "\n");
    EXPECT_EQ(run("CD Sub").status, 0);
    EXPECT_EQ(session_.directoryName, (scratch_.game() / "Sub").string());
    EXPECT_EQ(run("chdir Deeper").status, 0);
    EXPECT_EQ(run("CD..").status, 0);
    EXPECT_EQ(session_.directoryName, (scratch_.game() / "Sub").string());
    EXPECT_EQ(run("cd " + scratch_.root().string()).status, 0);
    EXPECT_EQ(run("CHDIR").out, scratch_.root().string() + "\n");
    EXPECT_EQ(run("cd Missing").status, 1);
    EXPECT_EQ(session_.directoryName, (scratch_.root()).string());
    EXPECT_EQ(run("cd/").status, 0);
    EXPECT_EQ(session_.directoryName, (fs::path("/")).string());
    EXPECT_EQ(fs::current_path(), before);
}

TEST_F(BuiltinCommands, ExitRecordsItsStatus) {
    EXPECT_EQ(run("exit").status, 0);
    EXPECT_TRUE(session_.exitRequested);
    EXPECT_EQ(session_.exitStatus, 0);

    Session other = scratch_.session();
    EXPECT_EQ(runCaptured("EXIT 3", other, scratch_).status, 3);
    EXPECT_TRUE(other.exitRequested);
    EXPECT_EQ(other.exitStatus, 3);

    Session bad = scratch_.session();
    EXPECT_EQ(runCaptured("exit 3x", bad, scratch_).status, 1);
    EXPECT_FALSE(bad.exitRequested);
}

TEST_F(BuiltinCommands, DirListsMatchingNamesAndSkipsHiddenAndDeviceNames) {
    writeFile(scratch_.game() / "VorGood.Idf", "12345");
    writeFile(scratch_.game() / "Keep.txt", "1");
    writeFile(scratch_.game() / ".hidden", "");
    fs::create_directory(scratch_.game() / "Sub");
    for (const char* device : {"nul", "Con.Txt", "LPT1"})
        writeFile(scratch_.game() / device, "device");

    const LineResult all = run("DIR");
    EXPECT_EQ(all.status, 0);
    EXPECT_EQ(all.out, " Directory of " + scratch_.game().string() +
                           "\n\n"
                           "             1 Keep.txt\n"
                           "<DIR>          Sub\n"
                           "             5 VorGood.Idf\n"
                           "  2 file(s)  6 bytes\n");

    const LineResult some = run("dir *.IDF");
    EXPECT_EQ(some.status, 0);
    EXPECT_NE(some.out.find("VorGood.Idf"), std::string::npos);
    EXPECT_EQ(some.out.find("Keep.txt"), std::string::npos);
    EXPECT_EQ(run("dir Sub").out,
              " Directory of " + (scratch_.game() / "Sub").string() + "\n\n  0 file(s)  0 bytes\n");
    EXPECT_EQ(run("dir Missing/*").out, "File not found\n");
    EXPECT_EQ(run("dir con.txt").out, "File not found\n");
    EXPECT_EQ(run("dir LPT?").out, "File not found\n");
}

TEST_F(BuiltinCommands, RemIgnoresItsRedirections) {
    EXPECT_EQ(run("rem >Made.txt").status, 0);
    EXPECT_EQ(run("REM x <Missing.txt").status, 0);
    EXPECT_FALSE(fs::exists(scratch_.game() / "Made.txt"));
}

}  // namespace
}  // namespace vorsk::cmd
