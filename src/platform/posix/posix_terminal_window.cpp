// The port's window: its size as last seen, the too-small notice, and a
// window asked to grow.
#include <sys/ioctl.h>

#include "platform/posix/posix_terminal.h"

namespace vorsk {

namespace {
constexpr int kMinRows = 25;
constexpr int kMinColumns = 80;
// How long the too-small notice waits for the terminal to say who it is, and
// then for a window asked to grow: a window about to grow never flashes it.
constexpr std::chrono::milliseconds kNoticeWait{400};
}  // namespace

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
    redrawLast();
}

}  // namespace vorsk
