#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <string>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "interpreter/dos/mirror_channel.h"
#include "interpreter/dos/mirror_session.h"

namespace vorsk::cmd {
namespace {

std::string frame(std::uint8_t flags, std::uint8_t keys, int position, std::string pairs) {
    std::string body;
    body += static_cast<char>(flags);
    body += static_cast<char>(keys);
    body += std::string(2, '\0');  // cursor at the top left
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

void expectKey(int line, char ascii, char scan, int failure) {
    std::array<char, 3> got{};
    std::size_t have = 0;
    while (have < got.size()) {
        const ssize_t n = ::read(line, got.data() + have, got.size() - have);
        if (n <= 0) ::_exit(failure);
        have += static_cast<std::size_t>(n);
    }
    if (got[0] != 'K' || got[1] != ascii || got[2] != scan) ::_exit(failure + 1);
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

TEST_F(MirrorSession, KeysGoOneAtATimeWhenAskedAndTheRestStaysWithTheSource) {
    std::array<int, 2> keys{};
    ASSERT_EQ(::pipe(keys.data()), 0);
    ASSERT_EQ(::write(keys[1], "ynrest", 6), 6);
    ::close(keys[1]);
    Child emulator = start([](int line) {
        send(line, frame(1, 0, 0, "a\x07"));  // waits for a key
        expectKey(line, 'y', 0x15, 20);
        send(line, frame(0, 1, 0, "") + frame(1, 1, 0, ""));  // has it, and waits again
        expectKey(line, 'n', 0x31, 30);
        // The last frame is still on the line when the emulator has ended.
        send(line, frame(0, 2, 1, "z\x1E"));
    });
    TextScreen screen;
    const EmulatorEnd end = superviseMirrored(
        emulator, signals_, {.line = channel_.master.get(), .keys = keys[0]}, screen);
    EXPECT_EQ(end.status, 0) << "the emulator's side saw other bytes (20s: first key, 30s: second)";
    EXPECT_EQ(end.interrupt, 0);
    EXPECT_EQ(screen.cells[0], (Cell{'a', 0x07}));
    EXPECT_EQ(screen.cells[1], (Cell{'z', 0x1E}));
    std::array<char, 16> rest{};
    EXPECT_EQ(std::string(rest.data(),
                          static_cast<std::size_t>(::read(keys[0], rest.data(), rest.size()))),
              "rest");
    ::close(keys[0]);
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
