#include "platform/posix/commands/posix_command_executor.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/screen_handover.h"
#include "core/console.h"
#include "support/fake_terminal.h"

namespace vorsk {
namespace {

using testing::FakeTerminal;
using testing::rowTrimmed;

using namespace std::chrono_literals;

constexpr const char* kShell = "/bin/sh";
constexpr auto kPatience = 10s;  // only ever waited out when something is broken

// Rescues a test whose run would otherwise never return: after the
// patience `rescue` is called (it ends what holds the run) and `fired`
// tells the test that it had to. Its thread takes no signals: they are the
// run's (SIGCHLD above all).
class Watchdog {
public:
    explicit Watchdog(std::function<void()> rescue) {
        sigset_t all;
        sigset_t previous;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, &previous);
        thread_ = std::thread([this, rescue = std::move(rescue)] {
            std::unique_lock lock(mutex_);
            if (wake_.wait_for(lock, kPatience, [this] { return done_; })) return;
            fired = true;
            rescue();
        });
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    }
    ~Watchdog() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    std::atomic<bool> fired{false};

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::thread thread_;
};

std::string quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

pid_t pidIn(const std::filesystem::path& path) {
    pid_t pid = 0;
    std::ifstream(path) >> pid;
    return pid;
}

// A terminal standing in for the operator's: the test types into its
// master side, the executor reads keys from its slave side.
struct OperatorTerminal {
    OperatorTerminal() {
        master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
        slave = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios modes{};
        if (slave >= 0 && tcgetattr(slave, &modes) == 0) {
            cfmakeraw(&modes);  // as the terminal port keeps it
            tcsetattr(slave, TCSANOW, &modes);
        }
    }
    ~OperatorTerminal() {
        if (slave >= 0) close(slave);
        if (master >= 0) close(master);
    }
    void setEraseKey(cc_t key) const {
        termios modes{};
        ASSERT_EQ(tcgetattr(slave, &modes), 0);
        modes.c_cc[VERASE] = key;
        ASSERT_EQ(tcsetattr(slave, TCSANOW, &modes), 0);
    }
    void type(const std::string& bytes) const {
        ASSERT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    int master = -1;
    int slave = -1;
};

class PosixCommandExecutorTest : public ::testing::Test {
protected:
    StartResult runShell(const std::string& script, int keys = -1) {
        PosixCommandExecutor executor(keys, [this](pid_t group) {
            groups.push_back(group);
            runningGroup = group;
        });
        return executor.execute(kShell, {kShell, "-c", script}, console, TypedAhead::HandedOver);
    }

    std::filesystem::path scratchDirectory() {
        const std::filesystem::path path =
            std::filesystem::temp_directory_path() /
            ("vorsk-exec-" + std::to_string(getpid()) + "-" + std::to_string(++scratchCount));
        std::filesystem::create_directories(path);
        return path;
    }

    std::string screenText() const {
        std::string text;
        for (int row = 1; row <= kRows; ++row) text += rowTrimmed(console.screen(), row) + "\n";
        return text;
    }

    FakeTerminal terminal;
    Console console{terminal, terminal};
    std::vector<pid_t> groups;
    std::atomic<pid_t> runningGroup{0};  // for a watchdog's thread
    int scratchCount = 0;
};

TEST_F(PosixCommandExecutorTest, OutputIsDrawnAtThePrintPositionAndPresented) {
    console.locate(5, 10);
    ASSERT_EQ(runShell("printf 'hello\\nworld'; printf '\\033[31mred'"), StartResult::Started);
    EXPECT_EQ(rowTrimmed(console.screen(), 5), std::string(9, ' ') + "hello");
    EXPECT_EQ(rowTrimmed(console.screen(), 6), "worldred");  // the pty turns LF into CR LF
    EXPECT_EQ(console.screen().at(6, 6).attribute, 0x04);
    EXPECT_EQ(console.screen().row(), 6);
    EXPECT_EQ(console.screen().column(), 9);
    EXPECT_EQ(rowTrimmed(terminal.presented, 6), "worldred");
}

TEST_F(PosixCommandExecutorTest, AllOutputIsTakenBeforeTheRunEnds) {
    // Written in large blocks, so that the program ends with much of its
    // output still on its way; a few runs, as how much is left varies.
    const std::filesystem::path listing =
        std::filesystem::temp_directory_path() / ("vorsk-listing-" + std::to_string(getpid()));
    {
        std::ofstream out(listing);
        for (int line = 0; line < 3000; ++line) out << "line " << line << "\n";
        out << "tail";
    }
    for (int run = 0; run < 5; ++run) {
        SCOPED_TRACE(run);
        console.clearScreen();
        ASSERT_EQ(runShell("exec cat '" + listing.string() + "'"), StartResult::Started);
        EXPECT_EQ(rowTrimmed(console.screen(), 23), "line 2999");
        EXPECT_EQ(rowTrimmed(console.screen(), 24), "tail");
    }
    std::filesystem::remove(listing);
}

TEST_F(PosixCommandExecutorTest, ExitStatusIsNotAFailureToStart) {
    EXPECT_EQ(runShell("exit 3"), StartResult::Started);
}

TEST_F(PosixCommandExecutorTest, ProgramThatCannotBeStartedFails) {
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path() / ("vorsk-exec-" + std::to_string(getpid()));
    std::filesystem::create_directories(scratch);
    const std::filesystem::path plain = scratch / "plain.txt";
    std::ofstream(plain) << "not a program\n";
    const std::filesystem::path noFormat = scratch / "noformat";
    std::ofstream(noFormat) << "no interpreter line\n";
    std::filesystem::permissions(noFormat, std::filesystem::perms::owner_all);

    // An interpreter refused or missing is named, with why, where the
    // failure report follows; one that passed and still failed to start
    // says nothing of its own.
    const std::pair<std::string, std::string> cases[] = {
        {(scratch / "missing").string(), "missing"},
        {scratch.string(), "directory " + scratch.parent_path().string()},
        {plain.string(), "not executable"},
        {noFormat.string(), ""},
    };
    for (const auto& [path, why] : cases) {
        SCOPED_TRACE(path);
        console.clearScreen();
        PosixCommandExecutor executor(-1);
        EXPECT_EQ(executor.execute(path, {path, "/C", "Del x"}, console, TypedAhead::HandedOver),
                  StartResult::Failed);
        const std::string said = "Command interpreter " + path + " not started: " + why;
        EXPECT_EQ(rowTrimmed(console.screen(), 1).substr(0, said.size()), why.empty() ? "" : said);
    }
    std::filesystem::remove_all(scratch);
}

#ifdef VORSKCMD_PATH
// The bundled interpreter alone is handed the pipe it reports on: a DOS
// program without an emulator is a line this host cannot run; a line that
// runs and fails, or names nothing, is not.
TEST_F(PosixCommandExecutorTest, TheBundledInterpreterTellsOfALineThisHostCannotRun) {
    const std::filesystem::path game = scratchDirectory();
    std::ofstream(game / "IGM.COM") << "\xb8\x00\x4c\xcd\x21";  // a DOS program
    const std::string path = VORSKCMD_PATH;
    const char* savedPath = std::getenv("PATH");
    const std::string restored = savedPath ? savedPath : "";
    setenv("PATH", (game / "nothing").c_str(), 1);  // no emulator along it
    unsetenv("VORSK_DOSBOX");
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(game);
    struct Case {
        const char* line;
        StartResult result;
    };
    const Case cases[] = {
        {"IGM Vorskl >nul", StartResult::CannotRunHere},
        {"NOSUCH Vorskl >nul", StartResult::Started},
        {"DEL nothing.here >nul", StartResult::Started},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        PosixCommandExecutor executor(-1);
        EXPECT_EQ(executor.execute(path, {path, "/C", c.line}, console, TypedAhead::HandedOver),
                  c.result);
    }
    std::filesystem::current_path(before);
    setenv("PATH", restored.c_str(), 1);
    std::filesystem::remove_all(game);
    EXPECT_NE(screenText().find("IGM.COM is a DOS program; install dosbox to run it"),
              std::string::npos);
}
#endif

TEST_F(PosixCommandExecutorTest, NoDescriptorOfOursReachesTheProgram) {
    const int stray = open("/dev/null", O_RDONLY);  // deliberately not close-on-exec
    ASSERT_GE(stray, 3);
    ASSERT_EQ(runShell("ls /proc/$$/fd; true"), StartResult::Started);
    close(stray);

    std::set<std::string> listed;
    std::istringstream words(screenText());
    for (std::string word; words >> word;) listed.insert(word);
    EXPECT_EQ(listed, (std::set<std::string>{"0", "1", "2"}));
}

TEST_F(PosixCommandExecutorTest, ProgramLeadsItsOwnSessionWhoseGroupIsNotedWhileItRuns) {
    ASSERT_EQ(runShell("read -r pid name state parent group session rest < /proc/$$/stat; "
                       "echo $pid $group $session"),
              StartResult::Started);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_GT(groups[0], 0);
    EXPECT_EQ(groups[1], 0);
    const std::string id = std::to_string(groups[0]);
    EXPECT_EQ(rowTrimmed(console.screen(), 1), id + " " + id + " " + id);
}

TEST_F(PosixCommandExecutorTest, TypedKeysReachTheProgramUnchanged) {
    OperatorTerminal operatorTerminal;
    ASSERT_GE(operatorTerminal.slave, 0);
    operatorTerminal.type("typed line\r");
    // Bounded, so that keys that never arrive fail the test instead of
    // hanging it.
    ASSERT_EQ(runShell("x=$(timeout --foreground 5 head -n 1); printf '<%s>' \"$x\"",
                       operatorTerminal.slave),
              StartResult::Started);
    // The program's terminal echoes the line, then the program answers.
    EXPECT_EQ(rowTrimmed(console.screen(), 1), "typed line");
    EXPECT_EQ(rowTrimmed(console.screen(), 2), "<typed line>");
}

TEST_F(PosixCommandExecutorTest, OperatorsEraseKeyEditsTheLineTheProgramReads) {
    struct Case {
        cc_t erase;
        std::string typed;
    };
    const Case cases[] = {{0x08, "abx\x08\x08yz\r"}, {0x7f, "abx\x7f\x7fyz\r"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.erase));
        console.clearScreen();
        OperatorTerminal operatorTerminal;
        ASSERT_GE(operatorTerminal.slave, 0);
        operatorTerminal.setEraseKey(c.erase);
        operatorTerminal.type(c.typed);
        // The length too: erase bytes left in the line would draw the same.
        ASSERT_EQ(runShell("x=$(timeout --foreground 5 head -n 1); printf '<%s:%d>' \"$x\" ${#x}",
                           operatorTerminal.slave),
                  StartResult::Started);
        EXPECT_EQ(rowTrimmed(console.screen(), 2), "<ayz:3>") << screenText();
    }
}

TEST_F(PosixCommandExecutorTest, BreakKeyInterruptsTheProgramNotUs) {
    OperatorTerminal operatorTerminal;
    ASSERT_GE(operatorTerminal.slave, 0);
    operatorTerminal.type("\x03");
    ASSERT_EQ(runShell("sleep 5; printf finished", operatorTerminal.slave), StartResult::Started);
    EXPECT_EQ(screenText().find("finished"), std::string::npos);
}

TEST_F(PosixCommandExecutorTest, TerminalEventsAreHandledWhileTheProgramRuns) {
    // The program ends early only once the event has been handled, and is
    // bounded so that an event never handled fails the test.
    const std::filesystem::path handledFlag =
        std::filesystem::temp_directory_path() / ("vorsk-event-" + std::to_string(getpid()));
    int wake[2];
    ASSERT_EQ(pipe2(wake, O_NONBLOCK | O_CLOEXEC), 0);
    int handled = 0;
    const TerminalEvents events{wake[0], [&] {
                                    char drained[8];
                                    while (read(wake[0], drained, sizeof drained) > 0) {
                                    }
                                    ++handled;
                                    std::ofstream(handledFlag) << "handled";
                                }};
    PosixCommandExecutor executor(-1, {}, events);
    ASSERT_EQ(write(wake[1], "e", 1), 1);
    const std::string flag = "'" + handledFlag.string() + "'";
    const std::string script = "timeout 5 sh -c 'until [ -e \"$0\" ]; do sleep 0.01; done' " +
                               flag + "; [ -e " + flag + " ] && printf seen";
    ASSERT_EQ(executor.execute(kShell, {kShell, "-c", script}, console, TypedAhead::HandedOver),
              StartResult::Started);
    std::filesystem::remove(handledFlag);
    close(wake[0]);
    close(wake[1]);
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(rowTrimmed(console.screen(), 1), "seen") << "handled while the program ran";
}

// The program reads one line (byte by byte, so no further) and ends; what
// was typed after that line waits unread in its terminal and comes back as
// typed, Enter as Enter, escape sequences whole, erase keys and all. Keys
// it read never come back.
TEST_F(PosixCommandExecutorTest, KeysTheProgramLeftUnreadAreHandedBackInOrder) {
    struct Case {
        const char* name;
        std::string typed;
        std::string returned;
    };
    const Case cases[] = {
        {"a part line", "first\rxyz", "xyz"},
        {"whole lines", "first\rsecond\rthird\r", "second\rthird\r"},
        {"an arrow key", "first\rab\x1b[Dc", "ab\x1b[Dc"},
        // As typed: the erase key and what it took out, and Ctrl+J as Ctrl+J
        // though the program's terminal made Enter a line feed too.
        {"erased in the line", "first\rxyq\x7f", "xyq\x7f"},
        {"Ctrl+J among the keys", "first\rab\ncd", "ab\ncd"},
        {"everything read", "first\r", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        console.clearScreen();
        OperatorTerminal operatorTerminal;
        ASSERT_GE(operatorTerminal.slave, 0);
        operatorTerminal.setEraseKey(0x7f);
        operatorTerminal.type(c.typed);
        std::string returned;
        int calls = 0;
        PosixCommandExecutor executor(operatorTerminal.slave, {}, {},
                                      [&](const std::vector<TypedBytes>& typed) {
                                          for (const TypedBytes& chunk : typed)
                                              returned += chunk.bytes;
                                          ++calls;
                                      });
        const std::string script =
            "timeout --foreground 5 sh -c 'read -r line; printf \"<%s>\" \"$line\"'";
        ASSERT_EQ(executor.execute(kShell, {kShell, "-c", script}, console, TypedAhead::HandedOver),
                  StartResult::Started);
        EXPECT_NE(screenText().find("<first>"), std::string::npos) << screenText();
        EXPECT_EQ(returned, c.returned);
        EXPECT_EQ(calls, c.returned.empty() ? 0 : 1);
    }
}

// Keys typed ahead of an operation's first line wait in its terminal when
// it starts, unechoed (nothing on the PC shows a key before a program
// reads it), and what it leaves comes back; a later line takes none of
// them: they stay for the program's next prompt.
TEST_F(PosixCommandExecutorTest, KeysTypedAheadGoUnechoedToTheFirstLineOnly) {
    OperatorTerminal operatorTerminal;
    ASSERT_GE(operatorTerminal.slave, 0);
    const std::string script =
        "timeout --foreground 5 sh -c 'read -r line; printf \"<%s>\" \"$line\"'";
    struct Case {
        TypedAhead typedAhead;
        std::string script;
        std::string row1;
        std::string returned;
        bool kept;
    };
    const Case cases[] = {
        {TypedAhead::HandedOver, script, "<abc>", "xyz", false},
        {TypedAhead::Kept, "printf '<none>'", "<none>", "", true},
    };
    for (const Case& c : cases) {
        console.clearScreen();
        terminal.typedAhead = std::vector<TypedBytes>{{"abc\rxyz", MonoTime{}}};
        std::string returned;
        PosixCommandExecutor executor(operatorTerminal.slave, {}, {},
                                      [&](const std::vector<TypedBytes>& typed) {
                                          for (const TypedBytes& chunk : typed)
                                              returned += chunk.bytes;
                                      });
        ASSERT_EQ(executor.execute(kShell, {kShell, "-c", c.script}, console, c.typedAhead),
                  StartResult::Started);
        EXPECT_EQ(rowTrimmed(console.screen(), 1), c.row1) << screenText();
        EXPECT_EQ(returned, c.returned);
        EXPECT_EQ(terminal.typedAhead.has_value(), c.kept);
    }
}

TEST_F(PosixCommandExecutorTest, KeysAreNotTakenFromAnInputThatIsNotATerminal) {
    int pipeEnds[2];
    ASSERT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
    ASSERT_EQ(write(pipeEnds[1], "kept", 4), 4);
    ASSERT_EQ(runShell("true", pipeEnds[0]), StartResult::Started);
    char buffer[8] = {};
    EXPECT_EQ(read(pipeEnds[0], buffer, sizeof buffer), 4);
    EXPECT_EQ(std::string(buffer), "kept");
    close(pipeEnds[0]);
    close(pipeEnds[1]);
}

TEST_F(PosixCommandExecutorTest, ProgramLeftBehindThatKeepsWritingDoesNotHoldTheRun) {
    // The command starts a writer in a session of its own, which keeps the
    // pty open, and ends once the writer has begun.
    struct Writer {
        const char* name;
        std::string loop;
    };
    const Writer writers[] = {
        {"slow", "while echo still running; do sleep 0.05; done"},
        {"flooding", "yes still running"},
    };
    for (const Writer& writer : writers) {
        SCOPED_TRACE(writer.name);
        const std::filesystem::path scratch = scratchDirectory();
        const std::filesystem::path pidFile = scratch / "pid";
        const std::string body = "echo \\$\\$ > " + quoted(pidFile) + "; " + writer.loop;
        const std::string script = "setsid sh -c \"" + body + "\" & until [ -s " + quoted(pidFile) +
                                   " ]; do sleep 0.01; done";
        const auto endWriter = [&] {
            if (const pid_t writerPid = pidIn(pidFile); writerPid > 0) kill(-writerPid, SIGKILL);
        };
        {
            Watchdog watchdog(endWriter);
            ASSERT_EQ(runShell(script), StartResult::Started);
            EXPECT_FALSE(watchdog.fired) << "the run waited for the writer";
        }
        // Left behind, it was ended with the command, and reaped.
        const pid_t writerPid = pidIn(pidFile);
        EXPECT_TRUE(writerPid > 0 && kill(writerPid, 0) != 0) << "the writer outlived the command";
        endWriter();
        EXPECT_NE(screenText().find("still running"), std::string::npos)
            << "output before the end is shown";
        std::filesystem::remove_all(scratch);
    }
}

TEST_F(PosixCommandExecutorTest, StoppedProgramIsContinuedAndOneThatStopsAgainIsEnded) {
    struct Case {
        const char* name;
        const char* script;
        const char* shown;
    };
    const Case cases[] = {
        {"stops once", "printf 'stopping '; kill -STOP $$; printf resumed", "stopping resumed"},
        {"stops again", "printf 'stopping '; while :; do kill -STOP $$; done", "stopping"},
        // The whole group stopped, a child of the program with it: all of it
        // must be continued, or the program waits for its child for ever.
        {"stops its group",
         "printf 'stopping '; (sleep 0.1; printf child) & kill -STOP 0; "
         "wait; printf ' resumed'",
         "stopping child resumed"},
        // Stops below the program: it waits for its own child, which tells
        // us of nothing.
        {"its child stops once",
         "printf 'stopping '; sh -c 'kill -STOP $$; printf child'; printf ' resumed'",
         "stopping child resumed"},
        {"its child stops again",
         "printf 'stopping '; sh -c 'while :; do kill -STOP $$; done'; printf ' resumed'",
         "stopping"},
        // A process group of its own in the same session.
        {"a group of its own stops",
         "printf 'stopping '; python3 -c 'import os, signal, sys; os.setpgid(0, 0); "
         "os.kill(os.getpid(), signal.SIGSTOP); sys.stdout.write(\"child\")'; "
         "printf ' resumed'",
         "stopping child resumed"},
        // Out of the command's session altogether, still its descendant.
        {"a child in a session of its own stops once",
         "printf 'stopping '; setsid -w sh -c 'kill -STOP $$; printf child'; printf ' resumed'",
         "stopping child resumed"},
        {"a child in a session of its own stops again",
         "printf 'stopping '; setsid -w sh -c 'while :; do kill -STOP $$; done'; printf ' resumed'",
         "stopping"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        console.clearScreen();
        groups.clear();
        {
            Watchdog watchdog([this] {
                if (const pid_t group = runningGroup; group > 0) kill(-group, SIGKILL);
            });
            ASSERT_EQ(runShell(c.script), StartResult::Started);
            EXPECT_FALSE(watchdog.fired) << "the run waited for a stopped program";
        }
        EXPECT_EQ(rowTrimmed(console.screen(), 1), c.shown);
        ASSERT_FALSE(groups.empty());
        EXPECT_EQ(kill(groups[0], 0), -1) << "the program is reaped";
    }
}

}  // namespace
}  // namespace vorsk
