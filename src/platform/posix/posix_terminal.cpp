#include "platform/posix/posix_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <utility>
#include <vector>

#include "base/failure.h"
#include "core/too_small_notice.h"
#include "system/standard_streams.h"
#include "terminal/colour_query.h"

namespace vorsk {

namespace {
constexpr std::size_t kReadChunk = 256;
constexpr std::chrono::milliseconds kDefaultEscDelay{25};
constexpr int kMinRows = 25;
constexpr int kMinColumns = 80;
constexpr char kBell = '\a';
constexpr std::string_view kTerminalDevice = "/dev/tty";
constexpr std::string_view kEscDelayVariable = "ESCDELAY";
// How long the too-small notice waits for the terminal to say who it is, and
// then for a window asked to grow: a window about to grow never flashes it.
constexpr std::chrono::milliseconds kNoticeWait{400};
// How long an ending waits for answers still on their way, counted from the
// question, so that none reaches the shell over a slow link.
constexpr std::chrono::milliseconds kAnswerPatience{1500};
// Writes everything; false when the descriptor fails.
bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n >= 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN) {
            pollfd writable{fd, POLLOUT, 0};
            poll(&writable, 1, -1);
            continue;
        }
        return false;
    }
    return true;
}

std::chrono::milliseconds escDelayFromEnvironment() {
    const char* text = std::getenv(kEscDelayVariable.data());
    if (!text || !*text) return kDefaultEscDelay;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (*end != '\0' || value < 0 || value > INT_MAX) return kDefaultEscDelay;
    return std::chrono::milliseconds(value);
}

// Both descriptors are open on the same terminal device.
bool sameTerminal(int a, int b) {
    struct stat first {};
    struct stat second {};
    return fstat(a, &first) == 0 && fstat(b, &second) == 0 && first.st_rdev == second.st_rdev;
}
}  // namespace

TerminalSetup findTerminal() {
    // Keys would otherwise be read from whatever we open next (the wake
    // pipe, the screen).
    openMissingStandardStreams(MissingOutput::Discarded);
    TerminalSetup setup;
    setup.inputIsConsole = isatty(STDIN_FILENO) == 1;
    setup.outputIsConsole = isatty(STDOUT_FILENO) == 1;
    if (setup.outputIsConsole) {
        setup.screenFd = STDOUT_FILENO;
    } else {
        setup.openedScreen.reset(open(kTerminalDevice.data(), O_RDWR | O_NOCTTY | O_CLOEXEC));
        setup.screenFd = setup.openedScreen.get();
    }
    setup.escDelay = escDelayFromEnvironment();
    return setup;
}

PosixTerminal::PosixTerminal(const Clock& clock, TerminalSetup setup,
                             const TerminalCapabilities& caps, KeyDecoderConfig keys)
    : clock_(clock),
      setup_(std::move(setup)),
      writer_(caps),
      reader_(std::move(keys), setup_.escDelay),
      mayAsk_(caps.mayAsk) {
    endOfInput_ = setup_.inputFd < 0;
    inputIsTerminal_ = setup_.inputFd >= 0 && isatty(setup_.inputFd) == 1;
    if (inputIsTerminal_)
        ttyFd_ = setup_.inputFd;
    else if (setup_.screenFd >= 0 && isatty(setup_.screenFd) == 1)
        ttyFd_ = setup_.screenFd;
    if (ttyFd_ >= 0 && tcgetattr(ttyFd_, &saved_) != 0) ttyFd_ = -1;

    raw_ = saved_;
    raw_.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
    // Ctrl+C, Ctrl+Z and Ctrl+\ are keys when keys come from the terminal;
    // with redirected input they keep their usual meaning.
    if (inputIsTerminal_) raw_.c_lflag &= ~static_cast<tcflag_t>(ISIG);
    raw_.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP);
    raw_.c_cc[VMIN] = 1;
    raw_.c_cc[VTIME] = 0;

    signals_.install(ttyFd_, setup_.screenFd, saved_);
    enterRawMode();
    if (mayAsk_) ask(caps.askColours);
    if (setup_.screenFd >= 0) checkSize();
}

// The answers come in with the keys, so only where keys are read from the
// terminal that is asked; the first frame does not wait for them.
void PosixTerminal::ask(bool askColours) {
    if (!inputIsTerminal_ || setup_.screenFd < 0 || !modesChanged_) return;
    if (!sameTerminal(setup_.inputFd, setup_.screenFd)) return;
    {
        const WritingSignalsHeld held;
        if (!writeAll(setup_.screenFd, inquiry_.begin(askColours, clock_.now()))) return;
    }
    reader_.awaitReplies();
    noteAnswersDue();
}

// For an ending by a signal, which cannot wait as restore() does.
void PosixTerminal::noteAnswersDue() {
    const Duration left = inquiry_.awaiting()
                              ? inquiry_.lastAskedAt() + kAnswerPatience - clock_.now()
                              : Duration::zero();
    const WritingSignalsHeld held;
    signals_.setAnswersDue(std::chrono::ceil<std::chrono::milliseconds>(left));
}

PosixTerminal::~PosixTerminal() { restore(last_ ? *last_ : Screen{}); }

void PosixTerminal::enterRawMode() {
    if (ttyFd_ < 0) return;
    while (tcsetattr(ttyFd_, TCSANOW, &raw_) != 0) {
        if (errno != EINTR) return;
    }
    modesChanged_ = true;
}

void PosixTerminal::setChildProcessGroup(pid_t group) { signals_.setChildProcessGroup(group); }

int PosixTerminal::eventDescriptor() const { return signals_.eventDescriptor(); }

void PosixTerminal::handleEvents() {
    signals_.drainEvents();
    handleSignalFlags();
}

void PosixTerminal::present(const Screen& screen, CursorShape cursor) {
    last_ = screen;
    lastCursor_ = cursor;
    if (finished_ || setup_.screenFd < 0 || tooSmall_) return;
    const std::string bytes = writer_.frame(screen, cursor);
    if (!bytes.empty()) writeScreen(bytes);
}

// `draws`: the bytes change the picture, so a signal must give it back.
void PosixTerminal::writeScreen(const std::string& bytes, bool draws) {
    bool written = false;
    {
        const WritingSignalsHeld held;
        written = writeAll(setup_.screenFd, bytes);
        shown_ = shown_ || draws;
        setFinishBytes();
    }
    if (!written) endOnHangup();
}

void PosixTerminal::refreshFinishBytes() {
    const WritingSignalsHeld held;
    setFinishBytes();
}

// Only while WritingSignalsHeld. Nothing drawn yet: a signal leaves the
// screen alone, and only gives a grown window back.
void PosixTerminal::setFinishBytes() {
    signals_.setFinishBytes((shown_ ? writer_.emergencyFinish() : std::string()) +
                            growth_.giveBack());
}

void PosixTerminal::checkSize() {
    winsize size{};
    const bool known =
        ioctl(setup_.screenFd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0;
    size_ = WindowSize{known ? size.ws_row : 0, known ? size.ws_col : 0};
    growth_.sizeSeen(size_);
    refreshFinishBytes();
    tooSmall_ = known && (size.ws_row < kMinRows || size.ws_col < kMinColumns);
    noticeShown_ = false;
    noticeDue_.reset();
    if (tooSmall_) {
        tendNotice();
        return;
    }
    redraw();
}

// The notice waits, briefly, for the terminal to say who it is and for a
// window asked to grow; it stays for a terminal that refuses. An answer
// later than the wait still gets a window that grows asked.
void PosixTerminal::tendNotice() {
    if (!tooSmall_ || setup_.screenFd < 0) return;
    const MonoTime now = clock_.now();
    if (mayAsk_ && inquiry_.identified() && inquiry_.licence().mayGrow) {
        const std::string request = growth_.askFor(size_);
        if (!request.empty()) {
            writeScreen(request, false);
            growthAskedAt_ = now;
        }
    }
    if (noticeShown_) return;
    noticeDue_.reset();
    if (inquiry_.asked() && !inquiry_.identified() && now < inquiry_.lastAskedAt() + kNoticeWait) {
        noticeDue_ = inquiry_.lastAskedAt() + kNoticeWait;
        return;
    }
    if (growthAskedAt_ && now < *growthAskedAt_ + kNoticeWait) {
        noticeDue_ = *growthAskedAt_ + kNoticeWait;
        return;
    }
    noticeShown_ = true;
    writeScreen(writer_.tooSmallNotice(size_.rows, size_.columns));
}

void PosixTerminal::redraw() {
    writer_.invalidate();
    if (last_) writeScreen(writer_.frame(*last_, lastCursor_));
}

void PosixTerminal::handleSignalFlags() {
    if (finished_) return;
    if (signals_.takeContinued()) {
        if (signals_.takeStopped()) growth_.givenBack();  // the stop gave the window back
        enterRawMode();
        if (setup_.screenFd >= 0) checkSize();
    }
    if (signals_.takeResized() && setup_.screenFd >= 0) checkSize();
}

int PosixTerminal::pollTimeout(std::optional<MonoTime> deadline) const {
    std::optional<MonoTime> wakeAt = deadline;
    if (const std::optional<MonoTime> escapeDue = reader_.expiryDue())
        wakeAt = wakeAt ? std::min(*wakeAt, *escapeDue) : *escapeDue;
    if (noticeDue_) wakeAt = wakeAt ? std::min(*wakeAt, *noticeDue_) : *noticeDue_;
    if (!wakeAt) return -1;
    const Duration remaining = *wakeAt - clock_.now();
    if (remaining <= Duration::zero()) return 0;
    const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(remaining).count();
    return static_cast<int>(std::min<long long>(milliseconds, INT_MAX));
}

// The answers lead to the next round of questions. A better answer about
// colours redraws everything in the better colours; a terminal that takes
// the cursor shapes shows its own insert cursor.
void PosixTerminal::takeReplies(const std::vector<TerminalReply>& replies) {
    const int colours = writer_.colours();
    int better = colours;
    for (const TerminalReply& reply : replies) {
        inquiry_.take(reply);
        better = coloursAfter(reply, better);
    }
    if (finished_) return;
    const std::string next = inquiry_.nextRound(clock_.now());
    if (!next.empty()) {
        writeScreen(next, false);
        reader_.awaitReplies();
    }
    noteAnswersDue();
    const bool drawCursor = writer_.drawsInsertCursor() && !inquiry_.cursorStyleReported();
    if (drawCursor != writer_.drawsInsertCursor()) {
        writer_.setDrawInsertCursor(drawCursor);
        if (last_ && !tooSmall_ && better == colours)
            writeScreen(writer_.frame(*last_, lastCursor_));
    }
    if (better != colours) {
        writer_.setColours(better);
        refreshFinishBytes();
        if (!tooSmall_) redraw();
    }
    tendNotice();
}

// False at the end of redirected input.
bool PosixTerminal::readInput(std::vector<Key>& keys) {
    if (!inputIsTerminal_) {
        // One byte per key, so that nothing is read ahead of the program
        // (a command started later reads on from the same place).
        unsigned char byte = 0;
        const ssize_t n = read(setup_.inputFd, &byte, 1);
        if (n == 1) {
            keys.push_back(Key::character(byte));
            return true;
        }
        if (n == 0 || errno == EBADF) return false;
        if (errno == EINTR || errno == EAGAIN) return true;
        raiseFailure(FailureCode::DeviceIoError, FailureSite::ReadInput);
    }
    char buffer[kReadChunk];
    const ssize_t n = read(setup_.inputFd, buffer, sizeof buffer);
    if (n > 0) {
        std::vector<TerminalReply> replies;
        reader_.feed(std::string_view(buffer, static_cast<std::size_t>(n)), clock_.now(), keys,
                     replies);
        if (!replies.empty()) takeReplies(replies);
        return true;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    endOnHangup();  // end of file or an error on the terminal: it hung up
}

// Keys typed under the notice never act unseen; leaving from there is
// remembered for the give-back.
void PosixTerminal::refuseWhileTooSmall(std::vector<Key>& keys, std::size_t from,
                                        InputResult& result) {
    if (!tooSmall_) return;
    switch (refuseKeysUnderNotice(keys, from, result)) {
        case KeysUnderNotice::Leave: leftAtNotice_ = true; break;
        case KeysUnderNotice::ThrownAway: bell(); break;
        case KeysUnderNotice::None: break;
    }
}

void PosixTerminal::returnTypedBytes(const std::vector<TypedBytes>& typed) {
    reader_.giveBack(typed);
}

InputResult PosixTerminal::waitInput(std::optional<MonoTime> deadline, std::vector<Key>& keys) {
    const std::size_t before = keys.size();
    const bool hiddenBefore = tooSmall_;
    InputResult result;
    reader_.takeGivenBack(keys);
    for (;;) {
        handleSignalFlags();
        tendNotice();
        reader_.expire(clock_.now(), keys);
        refuseWhileTooSmall(keys, before, result);
        result.sightChanged = tooSmall_ != hiddenBefore;
        if (result.leave || result.sightChanged || keys.size() > before) return result;
        if (endOfInput_) {
            result.endOfInput = true;
            return result;
        }
        // Redirected input is not the operator's typing: it waits, unread,
        // until the screen can be seen again.
        const bool holdInput = tooSmall_ && !inputIsTerminal_;
        pollfd watched[2] = {{holdInput ? -1 : setup_.inputFd, POLLIN, 0},
                             {signals_.eventDescriptor(), POLLIN, 0}};
        const int ready = poll(watched, 2, pollTimeout(deadline));
        if (ready < 0 && errno != EINTR)
            raiseFailure(FailureCode::DeviceIoError, FailureSite::ReadInput);
        if (ready > 0) {
            if (watched[1].revents & POLLIN) signals_.drainEvents();
            if (watched[0].revents != 0 && !readInput(keys)) {
                endOfInput_ = true;
                result.endOfInput = true;
                return result;
            }
        }
        reader_.expire(clock_.now(), keys);
        refuseWhileTooSmall(keys, before, result);
        if (result.leave || keys.size() > before) return result;
        if (deadline && clock_.now() >= *deadline) return result;
    }
}

// Only typing is handed over: redirected input is read on from where it is.
std::optional<std::vector<TypedBytes>> PosixTerminal::takeBackKeys(std::size_t count) {
    if (!inputIsTerminal_) return std::nullopt;
    return reader_.takeBack(count);
}

void PosixTerminal::discardInput() {
    if (!inputIsTerminal_) return;  // redirected input is read on, as it stands
    tcflush(setup_.inputFd, TCIFLUSH);
    reader_.discard();
}

void PosixTerminal::bell() {
    if (setup_.screenFd < 0 || finished_) return;
    writeScreen(std::string(1, kBell));
}

void PosixTerminal::writeRedirectedOutput(std::string_view bytes) {
    // Only the failure report goes here, on the way out: a failing output
    // stream cannot be reported anywhere, so the rest is dropped.
    writeAll(setup_.standardOutputFd, bytes);
}

void PosixTerminal::restore(const Screen& screen) {
    if (finished_) return;
    finished_ = true;
    awaitAnswers();
    // Held off throughout, so a signal finds the terminal either still ours
    // or wholly given back.
    {
        const WritingSignalsHeld held;
        giveBack(screen);
    }
    signals_.remove();
}

// Answers still on their way would reach the shell as typed: they are
// waited for, a bounded time, and dropped with anything typed meanwhile.
void PosixTerminal::awaitAnswers() {
    const MonoTime giveUp = inquiry_.lastAskedAt() + kAnswerPatience;
    while (inquiry_.awaiting() && clock_.now() < giveUp) {
        pollfd watched{setup_.inputFd, POLLIN, 0};
        const auto remaining =
            std::chrono::ceil<std::chrono::milliseconds>(giveUp - clock_.now()).count();
        if (poll(&watched, 1, static_cast<int>(std::max<long long>(remaining, 0))) <= 0) continue;
        char buffer[kReadChunk];
        const ssize_t n = read(setup_.inputFd, buffer, sizeof buffer);
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) return;
        if (n <= 0) continue;
        std::vector<Key> dropped;
        std::vector<TerminalReply> replies;
        reader_.feed(std::string_view(buffer, static_cast<std::size_t>(n)), clock_.now(), dropped,
                     replies);
        takeReplies(replies);
    }
}

void PosixTerminal::giveBack(const Screen& screen) {
    // Nothing drawn yet: the terminal shows what it showed, so it keeps it;
    // only a notice shown meanwhile has modes to give back.
    // On the way out a terminal that fails can only be left as it is.
    // A window grown for the screen goes back to the size it had.
    if (setup_.screenFd >= 0 && leftAtNotice_) {
        writeAll(setup_.screenFd,
                 writer_.clearNotice() + writer_.finish(Screen{}) + growth_.giveBack());
    } else if (setup_.screenFd >= 0 && last_) {
        if (tooSmall_) writer_.invalidate();
        std::string bytes = writer_.frame(screen, CursorShape::Hidden);
        bytes += writer_.finish(screen);
        writeAll(setup_.screenFd, bytes + growth_.giveBack());
    } else if (setup_.screenFd >= 0) {
        writeAll(setup_.screenFd,
                 (shown_ ? writer_.emergencyFinish() : std::string()) + growth_.giveBack());
    }
    if (ttyFd_ >= 0) {
        tcflush(ttyFd_, TCIFLUSH);
        if (modesChanged_) tcsetattr(ttyFd_, TCSANOW, &saved_);
    }
    signals_.markGivenBack();
}

}  // namespace vorsk
