#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "base/host_report.h"
#include "interpreter/dos/mirror_channel.h"
#include "interpreter/dos/mirror_session.h"
#include "system/pseudo_terminal.h"

namespace vorsk::cmd {
namespace {

// A frame of an 80x25 page, cursor at the top left; `flags` bit 0: the last.
std::string frame(std::uint8_t flags, std::uint8_t waiting, int position, std::string pairs) {
    std::string body;
    body += static_cast<char>(flags);
    body += static_cast<char>(waiting);
    body += std::string(2, '\0');
    body += std::string{3, 80, 25, 6, 7};
    if (!pairs.empty()) {
        body += static_cast<char>(position & 0xFF);
        body += static_cast<char>(position >> 8);
        body += static_cast<char>(pairs.size() / 2);
        body += pairs;
    }
    body += "\xFF\xFF";
    std::uint8_t sum = 0;
    for (const char c : body) sum = static_cast<std::uint8_t>(sum + static_cast<std::uint8_t>(c));
    return "\xA5\x5A" + body + static_cast<char>(sum);
}

// The emulator's side of the line, in a child process: only system calls.
void send(int line, const std::string& bytes) {
    if (::write(line, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        ::_exit(10);
}

// Exactly `wanted` from `from`, or the child ends with `failure`.
void expectBytes(int from, const std::string& wanted, int failure) {
    std::string got(wanted.size(), '\0');
    std::size_t have = 0;
    while (have < got.size()) {
        const ssize_t n = ::read(from, got.data() + have, got.size() - have);
        if (n <= 0) ::_exit(failure);
        have += static_cast<std::size_t>(n);
    }
    if (got != wanted) ::_exit(failure + 1);
}

std::string press(char kind, int key) {
    return {kind, static_cast<char>(key & 0xFF), static_cast<char>(key >> 8)};
}

class MirrorSession : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(openMirrorChannel(channel_));
        sigemptyset(&signals_);
        for (const int signal : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD})
            sigaddset(&signals_, signal);
        ::sigprocmask(SIG_BLOCK, &signals_, &saved_);
    }
    void TearDown() override {
        const timespec now{0, 0};
        while (::sigtimedwait(&signals_, nullptr, &now) > 0) {
        }
        ::sigprocmask(SIG_SETMASK, &saved_, nullptr);
    }

    template <typename Emulator>
    Child start(Emulator emulator) {
        const pid_t child = ::fork();
        if (child == 0) {
            ::sigprocmask(SIG_SETMASK, &saved_, nullptr);
            emulator(channel_.slave.get());
            ::_exit(0);
        }
        return Child(child);
    }

    MirrorChannel channel_;
    sigset_t signals_{};
    sigset_t saved_{};
};

// Typed keys go to the emulator's keyboard once the helper is up, without
// waiting to be asked, as presses and releases with Shift around a capital;
// a character no key gives goes into the keyboard buffer through the helper.
TEST_F(MirrorSession, KeysAreTypedOnTheEmulatorsKeyboardAsTheyCome) {
    std::array<int, 2> keys{};
    std::array<int, 2> feed{};
    ASSERT_EQ(::pipe(keys.data()), 0);
    ASSERT_EQ(::pipe(feed.data()), 0);
    ASSERT_EQ(::write(keys[1], "yA\xC3\xA9", 4), 4);  // y, A, e acute
    ::close(keys[1]);
    const int feedEnd = feed[0];
    Child emulator = start([feedEnd](int line) {
        send(line, frame(0, 0, 0, "a\x07"));
        expectBytes(feedEnd,
                    press('D', 'y') + press('U', 'y') + press('D', 304) + press('D', 'a') +
                        press('U', 'a') + press('U', 304),
                    20);
        expectBytes(line, std::string{'K', '\x82', '\0'}, 30);
        // The last frame is still on the line when the emulator has ended.
        send(line, frame(1, 0, 1, "z\x1E"));
    });
    ::close(feed[0]);
    TextScreen screen;
    const EmulatorEnd end = superviseMirrored(
        emulator, signals_, {.line = channel_.master.get(), .keys = keys[0], .keyFeed = feed[1]},
        screen);
    EXPECT_EQ(end.status, 0) << "the emulator's side saw other bytes (20s: the keyboard, 30s: "
                                "the buffer)";
    EXPECT_EQ(end.interrupt, 0);
    EXPECT_EQ(screen.cells[0], (Cell{'a', 0x07}));
    EXPECT_EQ(screen.cells[1], (Cell{'z', 0x1E}));
    ::close(keys[0]);
    ::close(feed[1]);
}

// Ctrl+C is a key for the tool, twice; the third within two seconds ends
// the emulator, as the operator's way out.
TEST_F(MirrorSession, TheThirdCtrlCInARowEndsTheEmulator) {
    std::array<int, 2> keys{};
    std::array<int, 2> feed{};
    ASSERT_EQ(::pipe(keys.data()), 0);
    ASSERT_EQ(::pipe(feed.data()), 0);
    ASSERT_EQ(::write(keys[1], "\x03\x03\x03", 3), 3);
    const int feedEnd = feed[0];
    Child emulator = start([feedEnd](int line) {
        send(line, frame(0, 0, 0, ""));
        const std::string control =
            press('D', 306) + press('D', 'c') + press('U', 'c') + press('U', 306);
        expectBytes(feedEnd, control + control, 20);
        std::array<char, 1> never{};
        while (::read(line, never.data(), 1) >= 0) {
        }
    });
    ::close(feed[0]);
    TextScreen screen;
    const EmulatorEnd end = superviseMirrored(
        emulator, signals_, {.line = channel_.master.get(), .keys = keys[0], .keyFeed = feed[1]},
        screen);
    EXPECT_EQ(end.interrupt, SIGINT);
    EXPECT_EQ(end.status, 128 + SIGTERM) << "ended by its break, not by the emulator's side";
    EXPECT_FALSE(emulator.running());
    for (const int descriptor : {keys[0], keys[1], feed[1]}) ::close(descriptor);
}

// Before the helper is up no key is sent, yet Ctrl+C counts as typed.
TEST_F(MirrorSession, TheThirdCtrlCEndsAnEmulatorThatTakesNoKeys) {
    std::array<int, 2> keys{};
    ASSERT_EQ(::pipe(keys.data()), 0);
    ASSERT_EQ(::write(keys[1], "ab\x03\x03\x03", 5), 5);
    Child emulator = start([](int line) {
        std::array<char, 1> never{};
        while (::read(line, never.data(), 1) >= 0) {
        }
    });
    TextScreen screen;
    const EmulatorEnd end = superviseMirrored(
        emulator, signals_, {.line = channel_.master.get(), .keys = keys[0]}, screen);
    EXPECT_EQ(end.interrupt, SIGINT);
    EXPECT_EQ(end.status, 128 + SIGTERM);
    ::close(keys[0]);
    ::close(keys[1]);
}

// Under the program that started us, the keys the tool left in its buffer
// go back to it as a record on its report pipe, and none into the terminal,
// where they would land behind keys typed after them.
TEST_F(MirrorSession, KeysLeftUnreadGoBackOnTheReportPipe) {
    PseudoTerminal terminal;  // the operator's, typed into on its master side
    ASSERT_EQ(openPseudoTerminal(terminal), 0);
    ASSERT_EQ(::write(terminal.master.get(), "xab", 3), 3);
    std::array<int, 2> feed{};
    std::array<int, 2> report{};
    ASSERT_EQ(::pipe(feed.data()), 0);
    ASSERT_EQ(::pipe(report.data()), 0);
    const int feedEnd = feed[0];
    Child emulator = start([feedEnd](int line) {
        send(line, frame(0, 0, 0, ""));
        expectBytes(feedEnd,
                    press('D', 'x') + press('U', 'x') + press('D', 'a') + press('U', 'a') +
                        press('D', 'b') + press('U', 'b'),
                    20);
        send(line, frame(1, 2, 0, ""));  // the tool read x and ended
    });
    ::close(feed[0]);
    TextScreen screen;
    const EmulatorEnd end = superviseMirrored(emulator, signals_,
                                              {.line = channel_.master.get(),
                                               .keys = terminal.slave.get(),
                                               .keyFeed = feed[1],
                                               .unreadKeys = report[1]},
                                              screen);
    ::close(report[1]);
    ::close(feed[1]);
    EXPECT_EQ(end.status, 0) << "the emulator's side saw other keys";
    std::string reported(64, '\0');
    const ssize_t got = ::read(report[0], reported.data(), reported.size());
    ::close(report[0]);
    reported.resize(static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
    EXPECT_EQ(reported, unreadKeysRecord("ab"));
    termios modes{};
    ASSERT_EQ(::tcgetattr(terminal.slave.get(), &modes), 0);
    modes.c_lflag &= ~static_cast<tcflag_t>(ICANON);  // a part line is counted too
    ASSERT_EQ(::tcsetattr(terminal.slave.get(), TCSANOW, &modes), 0);
    int waiting = -1;
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): the system's interface
    ASSERT_EQ(::ioctl(terminal.slave.get(), FIONREAD, &waiting), 0);
    EXPECT_EQ(waiting, 0) << "keys were put back into the terminal too";
}

// Keys typed after the tool's end, before the emulator is gone, go back
// too, instead of waiting in the terminal in its raw modes, where the next
// reader would take an Enter among them as no line end. The emulator has
// ended before it is watched, as when the watcher ran late.
TEST_F(MirrorSession, KeysTypedAsTheEmulatorEndsGoBack) {
    PseudoTerminal terminal;
    ASSERT_EQ(openPseudoTerminal(terminal), 0);
    std::array<int, 2> report{};
    ASSERT_EQ(::pipe(report.data()), 0);
    const int typing = terminal.master.get();
    const int typed = terminal.slave.get();
    Child emulator = start([typing, typed](int line) {
        termios modes{};
        if (::tcgetattr(typed, &modes) != 0) ::_exit(10);
        modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);  // as the watcher sets them
        modes.c_iflag &= ~static_cast<tcflag_t>(ICRNL);
        if (::tcsetattr(typed, TCSANOW, &modes) != 0) ::_exit(11);
        send(line, frame(1, 0, 0, ""));  // the tool ended
        send(typing, "b\r");
        pollfd arrived{typed, POLLIN, 0};
        if (::poll(&arrived, 1, -1) != 1) ::_exit(12);
    });
    siginfo_t ended{};
    ASSERT_EQ(::waitid(P_PID, emulator.pid(), &ended, WEXITED | WNOWAIT), 0);
    TextScreen screen;
    const EmulatorEnd end = superviseMirrored(
        emulator, signals_,
        {.line = channel_.master.get(), .keys = terminal.slave.get(), .unreadKeys = report[1]},
        screen);
    ::close(report[1]);
    EXPECT_EQ(end.status, 0);
    std::string reported(64, '\0');
    const ssize_t got = ::read(report[0], reported.data(), reported.size());
    ::close(report[0]);
    reported.resize(static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
    EXPECT_EQ(reported, unreadKeysRecord("b\r"));
}

TEST_F(MirrorSession, BreakEndsTheEmulatorAndIsReported) {
    Child emulator = start([](int line) {
        send(line, frame(0, 0, 0, "b\x07"));
        ::kill(::getppid(), SIGINT);  // the operator's Ctrl+C
        std::array<char, 1> never{};
        while (::read(line, never.data(), 1) >= 0) {
        }
    });
    TextScreen screen;
    const EmulatorEnd end =
        superviseMirrored(emulator, signals_, {.line = channel_.master.get()}, screen);
    EXPECT_EQ(end.interrupt, SIGINT);
    EXPECT_EQ(end.status, 128 + SIGTERM);
    EXPECT_FALSE(emulator.running()) << "the emulator was not reaped";
}

}  // namespace
}  // namespace vorsk::cmd
