#include "interpreter/dos/mirror_session.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <string>
#include <string_view>

#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "interpreter/dos/dos_keys.h"
#include "interpreter/dos/mirror_frames.h"
#include "interpreter/dos/screen_painter.h"
#include "interpreter/output.h"
#include "system/linux/linux_calls.h"
#include "system/unique_descriptor.h"

namespace vorsk::cmd {
namespace {

constexpr std::size_t kChunk = 4096;
// How long the emulator has after SIGTERM to close its files before it is
// killed: after Ctrl+C, and when the interpreter itself is being ended
// (whoever ends it waits only a little before killing it, folder and all).
constexpr std::chrono::seconds kGrace{10};
constexpr std::chrono::seconds kEndingGrace{1};
constexpr char kKeyCommand = 'K';
constexpr std::string_view kClearDisplay = "\x1b[H\x1b[2J";

using Clock = std::chrono::steady_clock;

// Keys typed at a terminal arrive one by one, unechoed, the moment they are
// typed; Ctrl+C still raises SIGINT. The terminal's own modes come back
// with this object.
class KeyTerminal {
public:
    explicit KeyTerminal(int keys) {
        if (keys < 0 || ::isatty(keys) != 1 || ::tcgetattr(keys, &saved_) != 0) return;
        termios modes = saved_;
        modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        modes.c_cc[VMIN] = 1;
        modes.c_cc[VTIME] = 0;
        if (::tcsetattr(keys, TCSANOW, &modes) == 0) keys_ = keys;
    }
    ~KeyTerminal() {
        if (keys_ >= 0) ::tcsetattr(keys_, TCSANOW, &saved_);
    }
    KeyTerminal(const KeyTerminal&) = delete;
    KeyTerminal& operator=(const KeyTerminal&) = delete;

private:
    int keys_ = -1;
    termios saved_{};
};

bool readable(int fd) {
    pollfd probe{fd, POLLIN, 0};
    return ::poll(&probe, 1, 0) > 0 && (probe.revents & POLLIN) != 0;
}

class Supervisor {
public:
    Supervisor(Child& emulator, const MirrorIo& io, TextScreen& screen)
        : emulator_(emulator), io_(io), screen_(screen), painter_(screen, io.utf8) {}

    EmulatorEnd run(int signalDescriptor, const sigset_t& signals);

private:
    bool reaped();
    void takeSignal(const sigset_t& signals);
    void takeFrames();
    void takeKeyByte();
    void offerKey();
    void show();
    bool wantsKeyBytes() const;
    int waitMilliseconds() const;

    Child& emulator_;
    const MirrorIo& io_;
    TextScreen& screen_;
    ScreenPainter painter_;
    FrameDecoder decoder_;
    EmulatorEnd end_;
    bool terminated_ = false;
    Clock::time_point killAt_{};
    bool keyWanted_ = false;
    std::uint8_t keysSent_ = 0;
    std::uint8_t keysReceived_ = 0;
    int keys_ = -1;
    std::string typed_;  // bytes of a key not yet complete
};

bool Supervisor::reaped() {
    const ChildEvent event = emulator_.wait(WNOHANG);
    if (event.state == ChildState::Ended) end_.status = event.status;
    return event.state == ChildState::Ended;
}

void Supervisor::takeSignal(const sigset_t& signals) {
    const int signal = waitForSignal(signals, 0);
    if (signal <= 0) return;
    if (signal == SIGCHLD) return;
    if (signal == SIGINT || signal == SIGQUIT) end_.interrupt = signal;
    if (signal == SIGTERM || signal == SIGHUP) end_.ending = signal;
    if (!terminated_) emulator_.signal(SIGTERM);
    const Clock::time_point deadline = Clock::now() + (end_.ending != 0 ? kEndingGrace : kGrace);
    if (!terminated_ || deadline < killAt_) killAt_ = deadline;
    terminated_ = true;
}

void Supervisor::show() {
    if (io_.display < 0) return;
    const std::string bytes = painter_.paint(screen_);
    if (!bytes.empty()) writeText(io_.display, bytes);
}

void Supervisor::takeFrames() {
    std::array<char, kChunk> buffer{};
    for (;;) {
        const ssize_t got = ::read(io_.line, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        const FrameNews news =
            decoder_.feed(std::string_view(buffer.data(), static_cast<std::size_t>(got)), screen_);
        if (news.frames == 0) continue;
        keyWanted_ = news.keyWanted;
        keysReceived_ = news.keysReceived;
    }
    show();
}

// A key goes only to a tool that waits for one and has the last one sent.
bool Supervisor::wantsKeyBytes() const {
    return keys_ >= 0 && keyWanted_ && keysReceived_ == keysSent_ && !terminated_;
}

void Supervisor::takeKeyByte() {
    char byte = 0;
    const ssize_t got = ::read(keys_, &byte, 1);
    if (got == 1) {
        typed_ += byte;
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
        keys_ = -1;
    }
}

void Supervisor::offerKey() {
    while (!typed_.empty() && wantsKeyBytes()) {
        const bool complete = keys_ < 0 || !readable(keys_);
        const TypedKey typed = firstKey(typed_, complete);
        if (typed.used == 0) return;
        typed_.erase(0, typed.used);
        if (!typed.key) continue;
        const std::array<char, 3> command = {kKeyCommand, static_cast<char>(typed.key->ascii),
                                             static_cast<char>(typed.key->scan)};
        if (!writeText(io_.line, std::string_view(command.data(), command.size()))) return;
        ++keysSent_;
    }
}

int Supervisor::waitMilliseconds() const {
    if (!terminated_) return -1;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(killAt_ - Clock::now());
    return static_cast<int>(std::max<long long>(left.count(), 0));
}

EmulatorEnd Supervisor::run(int signalDescriptor, const sigset_t& signals) {
    keys_ = io_.keys;
    if (io_.display >= 0 && io_.clearFirst) writeText(io_.display, kClearDisplay);
    while (!reaped()) {
        std::array<pollfd, 3> watched = {{{signalDescriptor, POLLIN, 0},
                                          {io_.line, POLLIN, 0},
                                          {wantsKeyBytes() ? keys_ : -1, POLLIN, 0}}};
        const int ready = ::poll(watched.data(), watched.size(), waitMilliseconds());
        if (ready < 0 && errno != EINTR) break;
        if (terminated_ && Clock::now() >= killAt_) emulator_.signal(SIGKILL);
        if (ready <= 0) continue;
        if (watched[0].revents & POLLIN) takeSignal(signals);
        if (watched[1].revents & POLLIN) takeFrames();
        if (watched[2].revents & (POLLIN | POLLHUP | POLLERR)) takeKeyByte();
        offerKey();
    }
    takeFrames();  // the last frame, sent before the emulator ended
    if (io_.display >= 0) {
        writeText(io_.display, ScreenPainter::finish());
    }
    return end_;
}

}  // namespace

EmulatorEnd superviseMirrored(Child& emulator, const sigset_t& signals, const MirrorIo& io,
                              TextScreen& screen) {
    const UniqueDescriptor signalDescriptor = openSignalDescriptor(signals);
    if (!signalDescriptor.valid()) {
        emulator.end();
        return {};
    }
    const KeyTerminal terminal(io.keys);
    Supervisor supervisor(emulator, io, screen);
    return supervisor.run(signalDescriptor.get(), signals);
}

}  // namespace vorsk::cmd
