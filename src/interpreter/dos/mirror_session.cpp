#include "interpreter/dos/mirror_session.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "base/host_report.h"
#include "interpreter/dos/dos_screen_view.h"
#include "interpreter/dos/key_delivery.h"
#include "interpreter/dos/mirror_frames.h"
#include "interpreter/dos/screen_painter.h"
#include "interpreter/output.h"
#include "system/linux/linux_calls.h"
#include "system/unique_descriptor.h"
#include "terminal/key_reader.h"

namespace vorsk::cmd {
namespace {

constexpr std::size_t kChunk = 4096;
// How long the emulator has after SIGTERM to close its files before it is
// killed: after Ctrl+C, and when the interpreter itself is being ended
// (whoever ends it waits only a little before killing it, folder and all).
constexpr std::chrono::seconds kGrace{10};
constexpr std::chrono::seconds kEndingGrace{1};
constexpr std::string_view kClearDisplay = "\x1b[H\x1b[2J";

using Clock = std::chrono::steady_clock;

// Keys typed at a terminal arrive one by one, unechoed, the moment they are
// typed, Ctrl+C as a key like the others and Enter as a carriage return.
// The terminal's own modes come back with this object.
class KeyTerminal {
public:
    explicit KeyTerminal(int keys) {
        if (keys < 0 || ::isatty(keys) != 1 || ::tcgetattr(keys, &saved_) != 0) return;
        termios modes = saved_;
        modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
        modes.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR);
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

// Keys are decoded as at the program's prompts: the terminal's own
// sequences as handed over, its erase key is Backspace, UTF-8 as the locale
// says, and a lone ESC waits ESCDELAY.
KeyDecoderConfig keyConfigFor(const MirrorIo& io) {
    KeyDecoderConfig config;
    config.sequences = io.terminalKeys;
    config.utf8 = io.utf8;
    termios modes{};
    if (io.keys >= 0 && ::tcgetattr(io.keys, &modes) == 0 && modes.c_cc[VERASE] != _POSIX_VDISABLE)
        config.eraseByte = modes.c_cc[VERASE];
    return config;
}

KeyDelivery keyDeliveryFor(const MirrorIo& io) {
    return KeyDelivery(io.keyFeed >= 0, keyConfigFor(io),
                       std::chrono::duration_cast<std::chrono::milliseconds>(
                           escDelayFrom(std::getenv(kEscDelayVariable.data()))));
}

// Keys typed at a terminal go back for its next reader: to the program that
// started us where it takes them, which puts them ahead of what still waits
// in the terminal (typed after them); else into the terminal itself.
void returnUnread(const MirrorIo& io, std::string_view bytes) {
    if (bytes.empty() || io.keys < 0 || ::isatty(io.keys) != 1) return;
    if (io.unreadKeys >= 0)
        writeText(io.unreadKeys, unreadKeysRecord(bytes));
    else
        typeAgain(io.keys, bytes);
}

// The display's height, for a tool's taller text modes; 25 when it cannot
// be told.
int displayRows(int display) {
    winsize size{};
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): the system's interface
    if (display < 0 || ::ioctl(display, TIOCGWINSZ, &size) != 0) return kRows;
    return std::max<int>(size.ws_row, kRows);
}

class Supervisor {
public:
    Supervisor(Child& emulator, const MirrorIo& io, TextScreen& screen)
        : emulator_(emulator),
          io_(io),
          screen_(screen),
          dos_(dosScreenFrom(screen)),
          displayRows_(displayRows(io.display)),
          painter_(screen, io.utf8, io.shapes),
          keys_(keyDeliveryFor(io)) {}

    EmulatorEnd run(int signalDescriptor, const sigset_t& signals);
    // Once run: the bytes of the keys the tool left unread, as typed.
    const std::string& unreadKeys() const { return unreadBytes_; }

private:
    bool reaped();
    void takeSignal(const sigset_t& signals);
    void terminate();
    void takeFrames();
    void takeKeyBytes();
    void takeWaitingKeys();
    void offerKeys();
    void show();
    bool readsKeys() const;
    int waitMilliseconds() const;

    Child& emulator_;
    const MirrorIo& io_;
    TextScreen& screen_;
    DosScreen dos_;
    int displayRows_;
    ScreenPainter painter_;
    FrameDecoder decoder_;
    EmulatorEnd end_;
    bool terminated_ = false;
    Clock::time_point killAt_{};
    bool helperUp_ = false;   // its first frame came: keys are safe to send
    bool toolEnded_ = false;  // its last frame came: no more keys for the tool
    int keysWaiting_ = 0;     // in the keyboard buffer, as the last frame said
    int unread_ = 0;          // left there, as the last frame said
    KeyDelivery keys_;
    std::string unreadBytes_;
    int typing_ = -1;  // where typed keys are read from; -1 once they end
};

bool Supervisor::reaped() {
    const ChildEvent event = emulator_.wait(WNOHANG);
    if (event.state == ChildState::Ended) end_.status = event.status;
    return event.state == ChildState::Ended;
}

// SIGTERM, so that the emulator writes its files out, then SIGKILL after
// the grace.
void Supervisor::terminate() {
    if (!terminated_) emulator_.signal(SIGTERM);
    const Clock::time_point deadline = Clock::now() + (end_.ending != 0 ? kEndingGrace : kGrace);
    if (!terminated_ || deadline < killAt_) killAt_ = deadline;
    terminated_ = true;
}

void Supervisor::takeSignal(const sigset_t& signals) {
    const int signal = waitForSignal(signals, 0);
    if (signal <= 0) return;
    if (signal == SIGCHLD) return;
    if (signal == SIGINT || signal == SIGQUIT) end_.interrupt = signal;
    if (signal == SIGTERM || signal == SIGHUP) end_.ending = signal;
    terminate();
}

void Supervisor::show() {
    const ScreenView view = viewOf(dos_, displayRows_);
    screen_ = topOf(view);
    if (io_.display < 0) return;
    const std::string bytes = painter_.paint(view);
    if (!bytes.empty()) writeText(io_.display, bytes);
}

void Supervisor::takeFrames() {
    std::array<char, kChunk> buffer{};
    for (;;) {
        const ssize_t got = ::read(io_.line, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        const FrameNews news =
            decoder_.feed(std::string_view(buffer.data(), static_cast<std::size_t>(got)), dos_);
        if (news.frames == 0) continue;
        helperUp_ = true;
        keysWaiting_ = news.keysWaiting;
        // Keys sent just before the tool ended may land after its first
        // last frame: the latest counts them.
        if (news.last) {
            toolEnded_ = true;
            unread_ = news.keysWaiting;
        }
    }
    show();
}

// Keys are read as they come, also once the tool has ended: those typed
// until the emulator is gone go back behind the ones it left, instead of
// waiting in the terminal in its raw modes (unechoed, Enter no line end).
bool Supervisor::readsKeys() const { return typing_ >= 0 && !terminated_; }

void Supervisor::takeWaitingKeys() {
    for (;;) {
        pollfd watched{readsKeys() ? typing_ : -1, POLLIN, 0};
        if (watched.fd < 0 || ::poll(&watched, 1, 0) <= 0) return;
        takeKeyBytes();
    }
}

void Supervisor::takeKeyBytes() {
    std::array<char, kChunk> buffer{};
    const ssize_t got = ::read(typing_, buffer.data(), buffer.size());
    if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) typing_ = -1;
    if (got <= 0) return;
    if (!keys_.take(std::string_view(buffer.data(), static_cast<std::size_t>(got)), Clock::now())) {
        end_.interrupt = SIGINT;
        terminate();
    }
}

void Supervisor::offerKeys() {
    if (!helperUp_ || toolEnded_ || terminated_) return;
    const KeyBytes bytes = keys_.offer(Clock::now(), keysWaiting_);
    if (!bytes.keyboard.empty()) writeText(io_.keyFeed, bytes.keyboard);
    if (!bytes.helper.empty()) writeText(io_.line, bytes.helper);
}

int Supervisor::waitMilliseconds() const {
    Clock::time_point wake = Clock::time_point::max();
    if (terminated_) wake = killAt_;
    // A key held back for room is tried again once the oldest has landed,
    // one cut short once the ESC delay has passed.
    if (const auto retry = keys_.retryAt(Clock::now())) wake = std::min(wake, *retry);
    if (wake == Clock::time_point::max()) return -1;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(wake - Clock::now());
    return static_cast<int>(std::max<long long>(left.count(), 0));
}

EmulatorEnd Supervisor::run(int signalDescriptor, const sigset_t& signals) {
    typing_ = io_.keys;
    if (io_.display >= 0 && io_.clearFirst) writeText(io_.display, kClearDisplay);
    while (!reaped()) {
        std::array<pollfd, 3> watched = {{{signalDescriptor, POLLIN, 0},
                                          {io_.line, POLLIN, 0},
                                          {readsKeys() ? typing_ : -1, POLLIN, 0}}};
        const int ready = ::poll(watched.data(), watched.size(), waitMilliseconds());
        if (ready < 0 && errno != EINTR) break;
        if (terminated_ && Clock::now() >= killAt_) emulator_.signal(SIGKILL);
        if (ready > 0) {
            if (watched[0].revents & POLLIN) takeSignal(signals);
            if (watched[1].revents & POLLIN) takeFrames();
            if (watched[2].revents & (POLLIN | POLLHUP | POLLERR)) takeKeyBytes();
        }
        offerKeys();
    }
    takeFrames();  // the last frame, sent before the emulator ended
    takeWaitingKeys();
    if (io_.display >= 0) writeText(io_.display, painter_.finish());
    // Ended by a break, nothing goes back: the operator wanted out, and
    // a Ctrl+C given back would end the program next.
    if (end_.interrupt != 0) return end_;
    // What the tool left in its keyboard buffer, then what never went.
    unreadBytes_ = keys_.unread(unread_);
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
    Supervisor supervisor(emulator, io, screen);
    EmulatorEnd end;
    {
        const KeyTerminal terminal(io.keys);
        end = supervisor.run(signalDescriptor.get(), signals);
    }
    // In the terminal's own modes, so that the next reader takes an Enter
    // among them as its line end.
    returnUnread(io, supervisor.unreadKeys());
    return end;
}

}  // namespace vorsk::cmd
