#include "process/child_start.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <variant>

#include "process/program_trust.h"
#include "system/linux/linux_calls.h"

extern char** environ;  // NOLINT(readability-redundant-declaration)

namespace vorsk {
namespace {

unsigned long long bit(int signal) { return 1ULL << (signal - 1); }

// A signal set from a /proc/<pid>/status line such as "SigIgn:\t0000000000000001".
unsigned long long signalBits(const std::string& status, const std::string& field) {
    const std::size_t at = status.find(field);
    if (at == std::string::npos) return ~0ULL;
    return std::stoull(status.substr(at + field.size()), nullptr, 16);
}

// A shell started through the one start, its output taken through a pipe.
class ChildStart : public ::testing::Test {
protected:
    void SetUp() override {
        TrustCheck shell = openTrustedPath("/bin/sh", currentOperator());
        ASSERT_TRUE(shell) << shell.problem();
        shell_ = std::move(*shell);
        ASSERT_TRUE(makePipe(outRead_, outWrite_));
    }

    ProgramStart script(const std::string& text) const {
        return planStart(shell_, {"sh", "-c", text});
    }

    ChildDescription described(const ProgramStart& start) const {
        ChildDescription child;
        child.program = &start;
        child.environment = environ;
        child.streams[1] = outWrite_.get();
        return child;
    }

    // Everything the child wrote, once it has ended.
    std::string output(Child& child) {
        const ChildEvent end = child.wait();
        EXPECT_EQ(end.state, ChildState::Ended);
        EXPECT_EQ(end.status, 0);
        outWrite_.reset();
        std::string text;
        char buffer[512];
        for (ssize_t n; (n = ::read(outRead_.get(), buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<std::size_t>(n));
        return text;
    }

    OpenedProgram shell_;
    UniqueDescriptor outRead_;
    UniqueDescriptor outWrite_;
};

// The child starts in the folder given by descriptor, with the streams
// placed and none of our descriptors when told to close them.
TEST_F(ChildStart, ChildGetsItsFolderStreamsAndNoOtherDescriptor) {
    const UniqueDescriptor folder = openDirectoryHandle(AT_FDCWD, "/usr");
    const UniqueDescriptor extra(::open("/dev/null", O_RDONLY));  // not close-on-exec
    ASSERT_TRUE(extra.valid());
    const ProgramStart start = script("pwd; ls /proc/self/fd | sort -n | tr '\\n' ' '");
    ChildDescription child = described(start);
    child.directory = folder.get();
    child.closeOthers = true;
    auto started = startChild(child);
    ASSERT_TRUE(std::holds_alternative<Child>(started));
    // The three standard ones and the one ls lists with: nothing of ours.
    EXPECT_EQ(output(std::get<Child>(started)), "/usr\n0 1 2 3 ");
}

// The listed signals are back at their default, others keep what they had,
// and the mask is the one asked for. (The shell clears its mask, so a
// program that does not reads its own.)
TEST_F(ChildStart, ChildGetsTheSignalsAndMaskAskedFor) {
    TrustCheck cat = openTrustedPath("/bin/cat", currentOperator());
    ASSERT_TRUE(cat) << cat.problem();
    const ProgramStart start = planStart(*cat, {"cat", "/proc/self/status"});
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction savedTerm {};
    struct sigaction savedHup {};
    ::sigaction(SIGTERM, &ignore, &savedTerm);
    ::sigaction(SIGHUP, &ignore, &savedHup);
    ChildDescription child = described(start);
    child.defaultSignals = signalSet({SIGTERM});
    child.mask = signalSet({SIGUSR1});
    auto started = startChild(child);
    ::sigaction(SIGTERM, &savedTerm, nullptr);
    ::sigaction(SIGHUP, &savedHup, nullptr);
    ASSERT_TRUE(std::holds_alternative<Child>(started));
    const std::string text = output(std::get<Child>(started));

    const unsigned long long ignored = signalBits(text, "SigIgn:");
    EXPECT_TRUE(ignored & bit(SIGHUP)) << text;
    EXPECT_FALSE(ignored & bit(SIGTERM)) << text;
    EXPECT_EQ(signalBits(text, "SigBlk:"), bit(SIGUSR1)) << text;
}

// A start that fails says where and why, and leaves no child behind.
TEST_F(ChildStart, FailureReportsTheStepAndItsErrno) {
    struct Case {
        const char* what;
        int directory;
        int stream;
        StartStep step;
        int error;
    };
    const UniqueDescriptor file(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    const Case cases[] = {
        {"folder that is a file", file.get(), -1, StartStep::Directory, ENOTDIR},
        {"stream that is closed", -1, 999, StartStep::Streams, EBADF},
    };
    const ProgramStart start = script("exit 0");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ChildDescription child = described(start);
        child.directory = c.directory;
        if (c.stream >= 0) child.streams[0] = c.stream;
        const auto started = startChild(child);
        ASSERT_TRUE(std::holds_alternative<StartFailure>(started));
        EXPECT_EQ(std::get<StartFailure>(started).step, c.step);
        EXPECT_EQ(std::get<StartFailure>(started).error, c.error);
        EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
        EXPECT_EQ(errno, ECHILD);
    }
}

TEST_F(ChildStart, ProgramThatCannotStartReportsItsErrno) {
    ProgramStart start = script("exit 0");
    const UniqueDescriptor notAProgram(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    start.execute = notAProgram.get();
    const auto started = startChild(described(start));
    ASSERT_TRUE(std::holds_alternative<StartFailure>(started));
    EXPECT_EQ(std::get<StartFailure>(started).step, StartStep::Execute);
    EXPECT_EQ(std::get<StartFailure>(started).error, EACCES);
}

// A child whose owner goes before it ends is ended and reaped, not left
// running or as a zombie.
TEST_F(ChildStart, ChildStillRunningIsEndedAndReapedWithItsOwner) {
    const ProgramStart start = script("exec sleep 100");
    pid_t pid = 0;
    {
        auto started = startChild(described(start));
        ASSERT_TRUE(std::holds_alternative<Child>(started));
        pid = std::get<Child>(started).pid();
        EXPECT_EQ(std::get<Child>(started).wait(WNOHANG).state, ChildState::Running);
    }
    EXPECT_EQ(::kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
}

TEST(ExitStatus, AsAShellReportsIt) {
    struct Case {
        int waitStatus;
        int expected;
    };
    // Wait statuses as the kernel forms them: exit code in the second byte,
    // the signal in the low bits.
    const Case cases[] = {{0, 0},
                          {3 << 8, 3},
                          {255 << 8, 255},
                          {SIGKILL, 128 + SIGKILL},
                          {SIGINT, 128 + SIGINT},
                          {0x137f /* stopped */, 1}};
    for (const Case& c : cases) EXPECT_EQ(exitStatusOf(c.waitStatus), c.expected) << c.waitStatus;
}

}  // namespace
}  // namespace vorsk
