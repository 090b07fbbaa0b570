#include "platform/posix/posix_terminal.h"

#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

#include "system/whole_writes.h"

namespace vorsk {

namespace {
constexpr char kBell = '\a';
}  // namespace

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

PosixTerminal::~PosixTerminal() { restore(lastPresented() ? lastPresented()->screen : Screen{}); }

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

void PosixTerminal::handleSignalFlags() {
    if (finished_) return;
    if (signals_.takeContinued()) {
        if (signals_.takeStopped()) growth_.sizeRestored();  // the stop gave the window back
        enterRawMode();
        if (setup_.screenFd >= 0) checkSize();
    }
    if (signals_.takeResized() && setup_.screenFd >= 0) checkSize();
}

void PosixTerminal::draw(const Screen& screen, CursorShape cursor) {
    if (finished_ || setup_.screenFd < 0 || tooSmall_) return;
    const std::string bytes = writer_.frame(screen, cursor);
    if (!bytes.empty()) writeScreen(bytes);
}

// The last frame presented, drawn again: its changes, or all of it after
// invalidate().
void PosixTerminal::redrawLast() {
    if (const std::optional<PresentedFrame>& last = lastPresented())
        writeScreen(writer_.frame(last->screen, last->cursor));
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
                            growth_.shrinkBack());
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

}  // namespace vorsk
