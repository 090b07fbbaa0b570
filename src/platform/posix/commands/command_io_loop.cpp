#include "platform/posix/commands/command_io_loop.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <string_view>

namespace vorsk {

namespace {
constexpr std::size_t kChunk = 4096;
// Without a descriptor that tells of the program's end or stop, they are
// looked for this often.
constexpr int kChildCheckMilliseconds = 50;
// Once the program has ended, what is still on its way is taken for at most
// this long and this much in all: a program it left behind that keeps
// writing must not hold us.
constexpr std::chrono::milliseconds kDrainTime{250};
constexpr std::size_t kDrainBytes = std::size_t{256} * 1024;
constexpr std::size_t kTypingRecord = std::size_t{64} * 1024;
// The break key as the operator's terminal sends it.
constexpr char kBreakByte = '\x03';
constexpr std::string_view kEndedByBreak = "\r\nCtrl+C three times: the command was ended.\r\n";

void show(CommandRun& run, std::string_view bytes) {
    Screen& screen = run.console.screenForUpdate();
    const int bells = run.output.apply(bytes, screen);
    for (int i = 0; i < bells; ++i) run.console.bell();
    run.console.present();
}

void showOutput(CommandRun& run) {
    std::array<char, kChunk> buffer{};
    const ssize_t n = read(run.master, buffer.data(), buffer.size());
    if (n > 0) {
        if (!run.running) {
            run.drained += static_cast<std::size_t>(n);
            if (run.drained >= kDrainBytes) run.masterOpen = false;
        }
        show(run, std::string_view(buffer.data(), static_cast<std::size_t>(n)));
    } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        run.masterOpen = false;  // EIO: every holder of the pty has closed it
    }
}

// The record of typing is kept to about what a terminal's input queue can
// hold; older chunks were read long since.
void record(CommandRun& run, std::string_view bytes) {
    run.typed.push_back(
        {std::string(bytes), std::chrono::duration_cast<MonoTime>(
                                 std::chrono::steady_clock::now().time_since_epoch())});
    std::size_t kept = 0;
    for (const TypedBytes& chunk : run.typed) kept += chunk.bytes.size();
    while (kept > kTypingRecord && run.typed.size() > 1) {
        kept -= run.typed.front().bytes.size();
        run.typed.erase(run.typed.begin());
    }
}

// A command that ignores the break key still ends on the third press in a
// row (base/break_rule.h).
void countBreaks(CommandRun& run, std::string_view bytes) {
    for (const char byte : bytes) {
        if (byte != kBreakByte) continue;
        const SteadyTime now = std::chrono::steady_clock::now();
        if (answerToBreak(run.breaks, now) != BreakAnswer::End) continue;
        endOnBreak(run.stopWatch, run.child.pid(), now);
        show(run, kEndedByBreak);
    }
}

void takeKeys(CommandRun& run) {
    std::array<char, kChunk> buffer{};
    const ssize_t n = read(run.keys, buffer.data(), buffer.size());
    if (n > 0) {
        const std::string_view bytes(buffer.data(), static_cast<std::size_t>(n));
        run.pendingKeys.append(bytes);
        record(run, bytes);
        countBreaks(run, bytes);
    } else if (n == 0 || (errno != EAGAIN && errno != EINTR))
        run.keys = -1;
}

void passKeys(CommandRun& run) {
    const ssize_t n = write(run.master, run.pendingKeys.data(), run.pendingKeys.size());
    if (n > 0)
        run.pendingKeys.erase(0, static_cast<std::size_t>(n));
    else if (n < 0 && errno != EAGAIN && errno != EINTR)
        run.pendingKeys.clear();
}

int millisecondsUntil(SteadyTime when) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(when - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<long long>(left.count(), 0));
}

// How long one wait may last: until the next look over the command (or,
// without /proc, for ever while a descriptor tells of the program's end),
// until the end of the drain once it has ended.
int waitMilliseconds(const CommandRun& run) {
    if (!run.running) return millisecondsUntil(run.drainEnd);
    if (run.stopWatch.tableReadable || run.stopWatch.killAt)
        return millisecondsUntil(nextWatch(run.stopWatch));
    return run.childSignals.descriptor() >= 0 ? -1 : kChildCheckMilliseconds;
}

// The descriptors one wait watches, and where each stands in the list.
struct Watched {
    std::array<pollfd, 4> fds{};
    nfds_t count = 0;
    int master = -1, keys = -1, child = -1, events = -1;

    int add(int fd, short wanted) {
        fds[count] = pollfd{fd, wanted, 0};
        return static_cast<int>(count++);
    }
    bool ready(int index, short mask) const { return index >= 0 && (fds[index].revents & mask); }
};

Watched watchedFor(const CommandRun& run) {
    Watched w;
    const short masterEvents = static_cast<short>(POLLIN | (run.pendingKeys.empty() ? 0 : POLLOUT));
    if (run.masterOpen) w.master = w.add(run.master, masterEvents);
    if (run.running && run.keys >= 0 && run.pendingKeys.empty()) w.keys = w.add(run.keys, POLLIN);
    if (run.running && run.childSignals.descriptor() >= 0)
        w.child = w.add(run.childSignals.descriptor(), POLLIN);
    if (run.events.descriptor >= 0 && run.events.handle)
        w.events = w.add(run.events.descriptor, POLLIN);
    return w;
}

void handleReady(CommandRun& run, const Watched& w) {
    constexpr short kReadable = POLLIN | POLLHUP | POLLERR;
    if (w.ready(w.master, kReadable)) showOutput(run);
    if (w.ready(w.master, POLLOUT) && run.masterOpen) passKeys(run);
    if (w.ready(w.keys, kReadable)) takeKeys(run);
    if (w.ready(w.events, POLLIN)) run.events.handle();
    if (w.ready(w.child, POLLIN)) run.childSignals.drain();
}

// One wait for output, keys or the program's end. Returns false once the
// program has ended and its output has been taken.
bool pump(CommandRun& run) {
    Watched w = watchedFor(run);
    const int ready = poll(w.fds.data(), w.count, waitMilliseconds(run));
    if (ready < 0 && errno != EINTR) {
        // Nothing can be watched any more: only the end can still be awaited,
        // and a stopped program would never come to it.
        kill(-run.child.pid(), SIGCONT);
        run.child.wait();
        run.running = false;
        run.masterOpen = false;
        return false;
    }
    if (ready > 0) handleReady(run, w);
    const SteadyTime now = std::chrono::steady_clock::now();
    if (run.running && !watchForStops(run.stopWatch, run.child, now)) {
        run.running = false;
        run.drainEnd = now + kDrainTime;
    }
    // Past the drain the pty is closed: whatever is written to it later
    // fails there and reaches nobody.
    if (!run.running && std::chrono::steady_clock::now() >= run.drainEnd) run.masterOpen = false;
    return run.running || run.masterOpen;
}

}  // namespace

void runCommandLoop(CommandRun& run) {
    run.stopWatch = startWatch(std::chrono::steady_clock::now());
    while (pump(run)) {
    }
}

}  // namespace vorsk
