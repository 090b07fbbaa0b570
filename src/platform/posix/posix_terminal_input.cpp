// The port's keys: waiting for them (with the signals, the notice and the
// Esc timer), reading them, and handing typed keys over to a command and
// back.
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <vector>

#include "base/failure.h"
#include "core/too_small_notice.h"
#include "platform/posix/posix_terminal.h"

namespace vorsk {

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
    reader_.returnTyped(typed);
}

InputResult PosixTerminal::waitInput(std::optional<MonoTime> deadline, std::vector<Key>& keys) {
    const std::size_t before = keys.size();
    const bool hiddenBefore = tooSmall_;
    InputResult result;
    reader_.takeReturned(keys);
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
std::optional<std::vector<TypedBytes>> PosixTerminal::handOverKeys(std::size_t count) {
    if (!inputIsTerminal_) return std::nullopt;
    return reader_.handOver(count);
}

void PosixTerminal::discardInput() {
    if (!inputIsTerminal_) return;  // redirected input is read on, as it stands
    tcflush(setup_.inputFd, TCIFLUSH);
    reader_.discard();
}

}  // namespace vorsk
