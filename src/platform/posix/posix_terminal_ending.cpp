// The terminal given back as it was found, once, however the program ends
// short of a signal (the signal path has its own prebuilt bytes).
#include <termios.h>

#include <string>

#include "platform/posix/posix_terminal.h"
#include "system/whole_writes.h"

namespace vorsk {

void PosixTerminal::restore(const Screen& screen) {
    if (finished_) return;
    finished_ = true;
    awaitAnswers();
    // Held off throughout, so a signal finds the terminal either still ours
    // or wholly given back.
    {
        const WritingSignalsHeld held;
        restoreModesAndPicture(screen);
    }
    signals_.remove();
}

void PosixTerminal::restoreModesAndPicture(const Screen& screen) {
    // Nothing drawn yet: the terminal shows what it showed, so it keeps it;
    // only a notice shown meanwhile has modes to give back.
    // On the way out a terminal that fails can only be left as it is.
    // A window grown for the screen goes back to the size it had.
    if (setup_.screenFd >= 0 && leftAtNotice_) {
        writeAll(setup_.screenFd,
                 writer_.clearNotice() + writer_.finish(Screen{}) + growth_.shrinkBack());
    } else if (setup_.screenFd >= 0 && lastPresented()) {
        if (tooSmall_) writer_.invalidate();
        std::string bytes = writer_.frame(screen, CursorShape::Hidden);
        bytes += writer_.finish(screen);
        writeAll(setup_.screenFd, bytes + growth_.shrinkBack());
    } else if (setup_.screenFd >= 0) {
        writeAll(setup_.screenFd,
                 (shown_ ? writer_.emergencyFinish() : std::string()) + growth_.shrinkBack());
    }
    if (ttyFd_ >= 0) {
        tcflush(ttyFd_, TCIFLUSH);
        if (modesChanged_) tcsetattr(ttyFd_, TCSANOW, &saved_);
    }
    signals_.markRestored();
}

}  // namespace vorsk
