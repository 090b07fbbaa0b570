// The port's questions to the terminal (who it is, its colours, its cursor
// shapes) and the answers: taken as they come, and waited for at the end so
// that none reaches the shell.
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/posix/posix_terminal.h"
#include "system/whole_writes.h"
#include "terminal/colour_query.h"

namespace vorsk {

namespace {
// How long an ending waits for answers still on their way, counted from the
// question, so that none reaches the shell over a slow link.
constexpr std::chrono::milliseconds kAnswerPatience{1500};

// Both descriptors are open on the same terminal device.
bool sameTerminal(int a, int b) {
    struct stat first {};
    struct stat second {};
    return fstat(a, &first) == 0 && fstat(b, &second) == 0 && first.st_rdev == second.st_rdev;
}
}  // namespace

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

// The answers lead to the next round of questions. A better answer about
// colours redraws everything in the better colours; a terminal that takes
// the cursor shapes shows its own insert cursor. The cursor style it
// reports is its own, to give back, when asked before any shape of ours was
// set; an ending that waits for the answers still takes it.
void PosixTerminal::takeReplies(const std::vector<TerminalReply>& replies) {
    const int colours = writer_.colours();
    int better = colours;
    for (const TerminalReply& reply : replies) {
        inquiry_.take(reply);
        better = coloursAfter(reply, better);
    }
    if (inquiry_.cursorStyleReported() && styleAskedUnchanged_) {
        writer_.setOwnCursorStyle(inquiry_.cursorStyle());
        refreshFinishBytes();
    }
    if (finished_) return;
    const std::string next = inquiry_.nextRound(clock_.now());
    if (!next.empty()) {
        styleAskedUnchanged_ = !writer_.shapeSent();
        writeScreen(next, false);
        reader_.awaitReplies();
    }
    noteAnswersDue();
    const bool drawCursor = writer_.drawsInsertCursor() && !inquiry_.cursorStyleReported();
    if (drawCursor != writer_.drawsInsertCursor()) {
        writer_.setDrawInsertCursor(drawCursor);
        if (!tooSmall_ && better == colours) redrawLast();
    }
    if (better != colours) {
        writer_.setColours(better);
        refreshFinishBytes();
        if (!tooSmall_) redraw();
    }
    tendNotice();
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

}  // namespace vorsk
