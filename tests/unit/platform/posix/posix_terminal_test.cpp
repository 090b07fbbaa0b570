// The terminal port on a real pseudo-terminal: this process holds the
// master side and plays the operator's terminal.
#include "platform/posix/posix_terminal.h"
#include "terminal/colour_query.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vorsk {
namespace {

using namespace std::chrono_literals;

constexpr auto kPatience = 5s;  // only ever waited out when something is broken
// Past every wait of the port: for answers, and for a window to grow.
constexpr auto kPastEveryWait = 2s;

const TerminalCapabilities kCaps{16, true, false};
// With keypad strings and a settable cursor colour, which every ending gives back.
const TerminalCapabilities kXtermCaps{256, true, false, "\x1b[?1h\x1b=", "\x1b[?1l\x1b>", true};
const std::string kTakenModes = "\x1b[?1h\x1b=\x1b]12;rgb:aa/00/aa\x07";
const std::string kGivenBackModes = "\x1b[?1l\x1b>\x1b]112;\x07";
constexpr std::string_view kGrowTo80x25 = "\x1b[8;25;80t";
constexpr std::string_view kBackTo80x24 = "\x1b[8;24;80t";

TerminalCapabilities with(TerminalCapabilities caps, bool mayAsk, bool askColours) {
    caps.mayAsk = mayAsk;
    caps.askColours = askColours;
    return caps;
}

// The window-size requests among the bytes, in order: ESC [ 8 ; digits ;
// digits t. (Written out by hand: std::regex trips a false warning of g++ 12
// in the sanitizer build.)
std::vector<std::string> resizeRequests(const std::string& text) {
    const std::string_view prefix = "\x1b[8;";
    std::vector<std::string> found;
    for (std::size_t start = text.find(prefix); start != std::string::npos;
         start = text.find(prefix, start + 1)) {
        std::size_t at = start + prefix.size();
        bool valid = true;
        for (const char separator : {';', 't'}) {
            const std::size_t digits = at;
            while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
            if (at == digits || at == text.size() || text[at] != separator) {
                valid = false;
                break;
            }
            ++at;
        }
        if (valid) found.push_back(text.substr(start, at - start));
    }
    return found;
}

bool sameModes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
           cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

termios modesOf(int fd) {
    termios modes{};
    EXPECT_EQ(tcgetattr(fd, &modes), 0);
    return modes;
}

class Pty {
public:
    explicit Pty(unsigned short rows = 25, unsigned short columns = 80) {
        winsize size{};
        size.ws_row = rows;
        size.ws_col = columns;
        if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) std::abort();
        fcntl(master, F_SETFD, FD_CLOEXEC);
    }
    ~Pty() {
        if (master >= 0) close(master);
        close(slave);
    }

    TerminalSetup setup() const {
        TerminalSetup s;
        s.inputFd = slave;
        s.screenFd = slave;
        s.standardOutputFd = slave;
        s.inputIsConsole = true;
        s.outputIsConsole = true;
        return s;
    }

    void type(std::string_view bytes) const {
        ASSERT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    void resize(unsigned short rows, unsigned short columns) const {
        winsize size{};
        size.ws_row = rows;
        size.ws_col = columns;
        ioctl(master, TIOCSWINSZ, &size);
    }

    // Everything the program has drawn so far, waiting until `needle`
    // shows at or after `from` (with no needle, taking what is there now).
    std::string screenOutput(std::string_view needle = {}, std::size_t from = 0) {
        const auto giveUp = std::chrono::steady_clock::now() + kPatience;
        for (;;) {
            pollfd ready{master, POLLIN, 0};
            const bool waiting =
                !needle.empty() && received.find(needle, from) == std::string::npos;
            if (poll(&ready, 1, waiting ? 20 : 0) > 0 && (ready.revents & POLLIN)) {
                char buffer[4096];
                const ssize_t n = read(master, buffer, sizeof buffer);
                if (n > 0) {
                    received.append(buffer, static_cast<std::size_t>(n));
                    continue;
                }
            }
            if (!waiting || std::chrono::steady_clock::now() > giveUp) return received;
        }
    }

    // Everything the program has drawn up to now: a mark written to the
    // terminal after it arrives after all of that.
    std::string drawnSoFar() {
        constexpr std::string_view kMark = "[drawn so far]";
        const std::size_t from = received.size();
        EXPECT_EQ(write(slave, kMark.data(), kMark.size()), static_cast<ssize_t>(kMark.size()));
        screenOutput(kMark, from);
        return received;
    }

    int master = -1;
    int slave = -1;
    std::string received;
};

// Collects keys until `count` have come or the patience runs out.
std::vector<Key> keysFrom(PosixTerminal& port, const Clock& clock, std::size_t count) {
    std::vector<Key> keys;
    const MonoTime giveUp = clock.now() + kPatience;
    while (keys.size() < count && clock.now() < giveUp) port.waitInput(giveUp, keys);
    return keys;
}

Screen screenWithText(std::string_view text, int row = 1) {
    Screen screen;
    for (std::size_t i = 0; i < text.size(); ++i)
        screen.at(row, static_cast<int>(i) + 1) = Cell{static_cast<std::uint8_t>(text[i]), 0x4C};
    return screen;
}

TEST(PosixTerminal, RawWhileRunningAndModesRestoredExactly) {
    Pty pty;
    const termios before = modesOf(pty.slave);
    SystemClock clock;
    {
        PosixTerminal port(clock, pty.setup(), kCaps);
        const termios raw = modesOf(pty.slave);
        EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
        EXPECT_EQ(raw.c_iflag & (IXON | ICRNL), 0u);
        EXPECT_EQ(raw.c_cc[VMIN], 1);

        Screen screen = screenWithText("Banner");
        screen.moveTo(4, 1);
        port.present(screen, CursorShape::Hidden);
        port.restore(screen);
        EXPECT_TRUE(sameModes(modesOf(pty.slave), before));
        const std::string out = pty.screenOutput("\x1b[?25h");
        EXPECT_NE(out.find("Banner"), std::string::npos);
        EXPECT_NE(out.find("\x1b[?7l"), std::string::npos);
        EXPECT_EQ(out.substr(out.find("\x1b[0m\x1b[?7h")),
                  "\x1b[0m\x1b[?7h\x1b[4;1H\x1b[J\x1b[?25h");

        port.restore(screen);  // a second time changes nothing
        EXPECT_EQ(pty.screenOutput(), out);
    }
    // The destructor after restore leaves the modes alone too.
    EXPECT_TRUE(sameModes(modesOf(pty.slave), before));
}

TEST(PosixTerminal, DestructorRestoresWhenRestoreWasNotCalled) {
    Pty pty;
    const termios before = modesOf(pty.slave);
    SystemClock clock;
    TerminalCapabilities caps = kCaps;
    caps.cursorStyleReset = "\x1b[2 q";  // as terminfo's Se gives it
    {
        PosixTerminal port(clock, pty.setup(), caps);
        port.present(screenWithText("x"), CursorShape::Underline);
    }
    EXPECT_TRUE(sameModes(modesOf(pty.slave), before));
    const std::string out = pty.screenOutput("\x1b[2 q");
    EXPECT_NE(out.find("\x1b[2 q"), std::string::npos) << "cursor shape given back";
}

TEST(PosixTerminal, NothingDrawnLeavesTheScreenAlone) {
    Pty pty;
    const termios before = modesOf(pty.slave);
    SystemClock clock;
    {
        PosixTerminal port(clock, pty.setup(), kCaps);
        port.restore(Screen{});
    }
    EXPECT_TRUE(sameModes(modesOf(pty.slave), before));
    ASSERT_EQ(write(pty.slave, "end", 3), 3);  // everything before it has arrived with it
    EXPECT_EQ(pty.screenOutput("end"), "end");
}

TEST(PosixTerminal, TypedBytesArriveAsKeys) {
    struct Case {
        const char* name;
        std::string typed;
        std::vector<Key> keys;
    };
    const Case cases[] = {
        {"letters and Enter",
         "ab\r",
         {Key::character('a'), Key::character('b'), Key::character(13)}},
        // With the terminal raw these are keys, not signals or flow control.
        {"control keys",
         "\x03\x1a\x1c\x13\x11\x16",
         {Key::character(3), Key::character(26), Key::character(28), Key::character(19),
          Key::character(17), Key::character(22)}},
        {"a cursor key", "\x1b[A", {Key::extendedKey(scan::Up)}},
        {"a lone Esc after the delay", "\x1b", {Key::character(27)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Pty pty;
        SystemClock clock;
        PosixTerminal port(clock, pty.setup(), kCaps);
        pty.type(c.typed);
        EXPECT_EQ(keysFrom(port, clock, c.keys.size()), c.keys);
    }
}

TEST(PosixTerminal, WaitReturnsAtTheDeadlineWithoutKeys) {
    Pty pty;
    SystemClock clock;
    PosixTerminal port(clock, pty.setup(), kCaps);
    std::vector<Key> keys;
    const MonoTime deadline = clock.now() + 30ms;
    const InputResult result = port.waitInput(deadline, keys);
    EXPECT_FALSE(result.endOfInput);
    EXPECT_TRUE(keys.empty());
    EXPECT_GE(clock.now(), deadline);
}

TEST(PosixTerminal, DiscardDropsWhatWasTyped) {
    Pty pty;
    SystemClock clock;
    PosixTerminal port(clock, pty.setup(), kCaps);
    pty.type("abc");
    int waiting = 0;
    const MonoTime giveUp = clock.now() + kPatience;
    while (waiting < 3 && clock.now() < giveUp) ioctl(pty.slave, FIONREAD, &waiting);
    ASSERT_EQ(waiting, 3);
    port.discardInput();
    std::vector<Key> keys;
    port.waitInput(clock.now(), keys);
    EXPECT_TRUE(keys.empty());
}

TEST(PosixTerminal, RedirectedInputIsOneKeyPerByteThenEnds) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const char bytes[] = {'x', '\0', '\x1b'};
    ASSERT_EQ(write(fds[1], bytes, sizeof bytes), 3);
    close(fds[1]);
    TerminalSetup setup;
    setup.inputFd = fds[0];
    setup.screenFd = -1;
    SystemClock clock;
    PosixTerminal port(clock, std::move(setup), kCaps);
    EXPECT_FALSE(port.inputIsConsole());
    std::vector<Key> keys;
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(port.waitInput(std::nullopt, keys).endOfInput);
        EXPECT_EQ(keys.size(), static_cast<std::size_t>(i + 1)) << "one byte per wait";
    }
    EXPECT_EQ(keys, (std::vector<Key>{Key::character('x'), Key::character(0), Key::character(27)}));
    EXPECT_TRUE(port.waitInput(std::nullopt, keys).endOfInput);
    EXPECT_TRUE(port.waitInput(clock.now(), keys).endOfInput);
    close(fds[0]);
}

TEST(PosixTerminal, RedirectedOutputAndBell) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    Pty pty;
    TerminalSetup setup = pty.setup();
    setup.standardOutputFd = fds[1];
    setup.outputIsConsole = false;
    SystemClock clock;
    PosixTerminal port(clock, std::move(setup), kCaps);
    EXPECT_FALSE(port.outputIsConsole());
    port.writeRedirectedOutput("report\n");
    char buffer[16] = {};
    ASSERT_EQ(read(fds[0], buffer, sizeof buffer), 7);
    EXPECT_STREQ(buffer, "report\n");
    port.bell();
    EXPECT_NE(pty.screenOutput("\a").find('\a'), std::string::npos);
    close(fds[0]);
    close(fds[1]);
}

TEST(PosixTerminal, TooSmallShowsANoticeUntilLargeEnough) {
    Pty pty(10, 40);
    SystemClock clock;
    PosixTerminal port(clock, pty.setup(), kCaps);
    EXPECT_NE(pty.screenOutput("25 rows").find("80 columns by 25 rows"), std::string::npos);
    const std::size_t noticeEnd = pty.received.size();
    port.present(screenWithText("Option"), CursorShape::Hidden);
    EXPECT_EQ(pty.screenOutput().size(), noticeEnd) << "nothing drawn while too small";

    pty.resize(25, 80);
    raise(SIGWINCH);  // this process is not in the pty's session
    std::vector<Key> keys;
    port.waitInput(clock.now(), keys);
    const std::string redraw = pty.screenOutput("Option", noticeEnd).substr(noticeEnd);
    EXPECT_NE(redraw.find("\x1b[2J"), std::string::npos);
    EXPECT_NE(redraw.find("Option"), std::string::npos);
}

// Nothing may happen that the operator cannot see: keys typed while the
// notice shows are thrown away with a bell; redirected input waits unread.
TEST(PosixTerminal, KeysWhileTooSmallAreThrownAwayWithABell) {
    Pty pty(20, 70);
    SystemClock clock;
    PosixTerminal port(clock, pty.setup(), kCaps);
    pty.screenOutput("25 rows");
    const std::size_t noticeEnd = pty.received.size();
    pty.type("e\x1b[A");
    std::vector<Key> keys;
    const InputResult result = port.waitInput(clock.now() + 200ms, keys);
    EXPECT_FALSE(result.endOfInput);
    EXPECT_TRUE(result.keysThrownAway);
    EXPECT_TRUE(keys.empty());
    EXPECT_NE(pty.screenOutput("\a", noticeEnd).find('\a', noticeEnd), std::string::npos);

    pty.resize(25, 80);
    raise(SIGWINCH);
    pty.type("b");
    EXPECT_EQ(keysFrom(port, clock, 1), std::vector<Key>{Key::character('b')});
}

TEST(PosixTerminal, RedirectedInputWaitsWhileTooSmall) {
    Pty pty(20, 70);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(write(fds[1], "x", 1), 1);
    TerminalSetup setup = pty.setup();
    setup.inputFd = fds[0];
    setup.inputIsConsole = false;
    SystemClock clock;
    PosixTerminal port(clock, std::move(setup), kCaps);
    pty.screenOutput("25 rows");
    const std::size_t noticeEnd = pty.received.size();
    std::vector<Key> keys;
    const InputResult result = port.waitInput(clock.now() + 100ms, keys);
    EXPECT_FALSE(result.endOfInput);
    EXPECT_FALSE(result.keysThrownAway);
    EXPECT_TRUE(keys.empty());

    pty.resize(25, 80);
    raise(SIGWINCH);
    EXPECT_EQ(keysFrom(port, clock, 1), std::vector<Key>{Key::character('x')});
    EXPECT_EQ(pty.screenOutput().find('\a', noticeEnd), std::string::npos) << "no bell";
    close(fds[0]);
    close(fds[1]);
}

// The notice already took keypad mode and the cursor colour.
TEST(PosixTerminal, NoticeAloneIsGivenBackToo) {
    Pty pty(10, 40);
    SystemClock clock;
    {
        PosixTerminal port(clock, pty.setup(), kXtermCaps);
        EXPECT_NE(pty.screenOutput("25 rows").find(kTakenModes), std::string::npos);
        port.restore(Screen{});
    }
    const std::string out = pty.screenOutput("\r\n");
    const std::size_t givenBack = out.find(kGivenBackModes);
    ASSERT_NE(givenBack, std::string::npos);
    EXPECT_NE(out.find("\x1b[?7h", out.find("25 rows")), std::string::npos) << "autowrap on again";
    EXPECT_NE(out.find("\x1b[?25h", givenBack), std::string::npos) << "cursor shown again";
}

TEST(PosixTerminal, ClosedStandardInputReadsAsRunOut) {
    const int saved = dup(STDIN_FILENO);
    ASSERT_GE(saved, 0);
    close(STDIN_FILENO);
    findTerminal();  // opens the missing standard streams
    TerminalSetup setup;
    setup.inputFd = STDIN_FILENO;
    InputResult result;
    std::vector<Key> keys;
    {
        SystemClock clock;
        PosixTerminal port(clock, std::move(setup), kCaps);
        raise(SIGWINCH);  // must not come in as a key
        result = port.waitInput(clock.now() + kPatience, keys);
    }
    dup2(saved, STDIN_FILENO);
    close(saved);
    EXPECT_TRUE(result.endOfInput);
    EXPECT_TRUE(keys.empty());
}

// A screen opened for the port is closed once the terminal has been given
// back through it; a borrowed one (standard output) stays open.
TEST(PosixTerminal, ClosesOnlyTheScreenOpenedForIt) {
    for (const bool opened : {true, false}) {
        SCOPED_TRACE(opened ? "opened for the port" : "borrowed");
        Pty pty;
        const int screen = fcntl(pty.slave, F_DUPFD_CLOEXEC, 0);
        ASSERT_GE(screen, 0);
        TerminalSetup setup = pty.setup();
        setup.screenFd = screen;
        if (opened) setup.openedScreen.reset(screen);
        {
            SystemClock clock;
            PosixTerminal port(clock, std::move(setup), kCaps);
            port.present(screenWithText("Option"), CursorShape::Hidden);
            pty.screenOutput("Option");
        }
        const std::string out = pty.screenOutput("\x1b[?25h");
        EXPECT_NE(out.find("\x1b[?25h", out.find("Option")), std::string::npos)
            << "given back before the close";
        EXPECT_EQ(fcntl(screen, F_GETFD) >= 0, !opened);
        if (!opened) close(screen);
    }
}

// While a command runs keys are not waited for here, so a resize or a
// continue must be handled when the command runner's own wait asks.
TEST(PosixTerminal, ResizeAndContinueAreHandledOnRequestOutsideTheWaitForKeys) {
    for (int sig : {SIGWINCH, SIGCONT}) {
        SCOPED_TRACE(strsignal(sig));
        Pty pty;
        SystemClock clock;
        PosixTerminal port(clock, pty.setup(), kCaps);
        const termios raw = modesOf(pty.slave);
        port.present(screenWithText("Command output"), CursorShape::Underline);
        const std::size_t drawn = pty.screenOutput("output").size();
        termios cooked = raw;  // as a stop leaves the terminal
        cooked.c_lflag |= ICANON | ECHO | ISIG;
        ASSERT_EQ(tcsetattr(pty.slave, TCSANOW, &cooked), 0);

        pollfd event{port.eventDescriptor(), POLLIN, 0};
        EXPECT_EQ(poll(&event, 1, 0), 0) << "nothing to handle yet";
        raise(sig);
        ASSERT_EQ(poll(&event, 1, 5000), 1) << "the signal wakes a wait on the descriptor";
        port.handleEvents();
        const std::string redraw = pty.screenOutput("output", drawn).substr(drawn);
        EXPECT_NE(redraw.find("\x1b[2J"), std::string::npos);
        EXPECT_NE(redraw.find("Command output"), std::string::npos);
        EXPECT_EQ(poll(&event, 1, 0), 0) << "handled once";
        if (sig == SIGCONT) {
            EXPECT_TRUE(sameModes(modesOf(pty.slave), raw)) << "raw again";
        }
    }
}

TEST(PosixTerminal, EscDelayFromTheEnvironment) {
    struct Case {
        const char* value;
        long milliseconds;
    };
    const Case cases[] = {{nullptr, 25}, {"", 25}, {"100", 100}, {"0", 0}, {"abc", 25}, {"-5", 25}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "unset");
        if (c.value)
            setenv("ESCDELAY", c.value, 1);
        else
            unsetenv("ESCDELAY");
        const TerminalSetup setup = findTerminal();
        EXPECT_EQ(setup.escDelay.count(), c.milliseconds);
    }
    unsetenv("ESCDELAY");
}

// ---- Asking the window to grow ------------------------------------------

// A clock that stands still until told: the notice's waits run out only
// when the test says so.
class ManualClock final : public Clock {
public:
    TimeOfDay timeOfDay() const override { return {}; }
    MonoTime now() const override { return now_; }
    void advance(Duration by) { now_ += by; }

private:
    MonoTime now_{std::chrono::seconds(100)};
};

// Lets the port act on what arrives until `needle` shows at or after `from`;
// false when it never does (the patience runs out only when something is
// broken).
bool pumpUntil(PosixTerminal& port, Pty& pty, const Clock& clock, std::string_view needle,
               std::size_t from = 0) {
    const auto giveUp = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < giveUp) {
        std::vector<Key> keys;
        port.waitInput(clock.now(), keys);
        if (pty.screenOutput().find(needle, from) != std::string::npos) return true;
        usleep(2000);
    }
    return false;
}

const std::string kFirstRound = "\x1b[>c\x1b[c";
const std::string kCursorStyleQuestion = "\x1bP$q q\x1b\\";

// As each client answers: asked to grow only when it says it is one that
// grows whole, never asked a string query unless it says it takes them; the
// notice waits for the answer and for the window to grow, so a window that
// grows never shows it.
TEST(PosixTerminalWindowSize, AskedToGrowOnlyByItsOwnAnswerAndAskedBackAtTheEnd) {
    struct Case {
        const char* what;
        std::string identity;       // answers to the first round
        std::string secondAnswers;  // empty: no second round expected
        bool asked;                 // to grow
        bool grows;                 // when asked
    };
    const Case cases[] = {
        {"VTE grows", "\x1b[>65;7006;1c\x1b[?65;1;9c", "\x1bP1$r0 q\x1b\\\x1b[?65;1;9c", true,
         true},
        {"xterm with window operations off", "\x1b[>41;379;0c\x1b[?64;1c",
         "\x1bP1$r2 q\x1b\\\x1b[?64;1c", true, false},
        {"PuTTY", "\x1b[>0;136;0c\x1b[?6c", "", false, false},
        {"konsole", "\x1b[>1;115;0c\x1b[?62;1;4c", "", false, false},
        {"silent", "", "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pty pty(24, 80);
        ManualClock clock;
        PosixTerminal port(clock, pty.setup(), with(kCaps, true, false));
        const Screen screen = screenWithText("Option");
        port.present(screen, CursorShape::Hidden);
        EXPECT_EQ(pty.screenOutput(kFirstRound), kFirstRound) << "asked who it is, nothing drawn";
        pty.type(c.identity);
        std::size_t mark = pty.received.size();
        if (!c.secondAnswers.empty()) {
            ASSERT_TRUE(pumpUntil(port, pty, clock, "\x1b[c", mark));
            EXPECT_NE(pty.received.find(kCursorStyleQuestion, mark), std::string::npos);
            pty.type(c.secondAnswers);
        }
        if (c.asked) {
            ASSERT_TRUE(pumpUntil(port, pty, clock, kGrowTo80x25));
            // Whatever has come is acted on while the clock stands still.
            std::vector<Key> keys;
            port.waitInput(clock.now(), keys);
            EXPECT_EQ(pty.drawnSoFar().find("25 rows"), std::string::npos) << "the notice waits";
        }
        if (c.grows) {
            pty.resize(25, 80);
            raise(SIGWINCH);  // this process is not in the pty's session
            EXPECT_TRUE(pumpUntil(port, pty, clock, "Option"));
        } else {
            if (!c.identity.empty() && !c.asked) {
                EXPECT_TRUE(pumpUntil(port, pty, clock, "25 rows")) << "shown once it answered";
            }
            clock.advance(kPastEveryWait);
            EXPECT_TRUE(pumpUntil(port, pty, clock, "25 rows")) << "shown after the wait";
        }
        if (c.grows) {
            EXPECT_EQ(pty.received.find("25 rows"), std::string::npos) << "never shown";
        }
        if (c.secondAnswers.empty()) {
            EXPECT_EQ(pty.received.find("\x1bP"), std::string::npos) << "no string query";
        }

        mark = pty.received.size();
        port.restore(screen);
        pty.screenOutput("\x1b[?25h", mark);
        std::vector<std::string> expected;
        if (c.asked) expected.emplace_back(kGrowTo80x25);
        if (c.grows) expected.emplace_back(kBackTo80x24);
        EXPECT_EQ(resizeRequests(pty.received), expected) << "asked once, given back once";
        if (c.grows) {
            const std::string tail = pty.screenOutput(kBackTo80x24, mark).substr(mark);
            EXPECT_EQ(tail.substr(tail.size() - kBackTo80x24.size()), kBackTo80x24) << "last";
        }
    }
}

// Esc, Q and Ctrl+C at the notice leave, quietly: the notice is cleared and
// the terminal given back. Other keys are thrown away with a bell.
TEST(PosixTerminal, KeysThatLeaveFromTheNotice) {
    struct Case {
        const char* typed;
        bool leaves;
    };
    const Case cases[] = {{"\x1b", true}, {"q", true}, {"Q", true}, {"\x03", true}, {"x", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.typed)));
        Pty pty(24, 80);
        ManualClock clock;
        // Not asked who it is: the notice shows at once, and the ending has
        // no answers to wait for.
        PosixTerminal port(clock, pty.setup(), with(kXtermCaps, false, false));
        const std::size_t noticeEnd = pty.screenOutput("quits.").size();
        pty.type(c.typed);
        std::vector<Key> keys;
        InputResult result;
        // A key thrown away ends no wait: each wait ends at once, on a clock
        // that moves past a lone Esc's delay.
        const auto giveUp = std::chrono::steady_clock::now() + kPatience;
        while (!result.leave && !result.keysThrownAway &&
               std::chrono::steady_clock::now() < giveUp) {
            clock.advance(kPastEveryWait);
            result = port.waitInput(clock.now(), keys);
            usleep(2000);
        }
        EXPECT_TRUE(keys.empty());
        EXPECT_EQ(result.leave, c.leaves);
        EXPECT_EQ(result.keysThrownAway, !c.leaves);
        port.restore(screenWithText("Option"));
        const std::string end = pty.screenOutput(kGivenBackModes, noticeEnd).substr(noticeEnd);
        const std::string beforeModes = end.substr(0, end.find(kGivenBackModes));
        EXPECT_EQ(beforeModes.find('\a') == std::string::npos, c.leaves)
            << "a bell only for the others";
        if (c.leaves) {
            EXPECT_NE(end.find("\x1b[H\x1b[2J"), std::string::npos) << "the notice cleared";
            EXPECT_EQ(end.find("Option"), std::string::npos) << "nothing drawn on the way out";
        }
        EXPECT_NE(end.find(kGivenBackModes), std::string::npos);
    }
}

// Answers still on their way when the program ends are waited for and
// dropped: none is left for the shell to read.
TEST(PosixTerminal, EndingWaitsForAnswersStillOnTheirWay) {
    Pty pty;
    SystemClock clock;
    std::atomic<bool> answered = false;
    {
        PosixTerminal port(clock, pty.setup(), with(kCaps, true, false));
        pty.screenOutput(kFirstRound);
        std::thread terminal([&] {
            std::this_thread::sleep_for(200ms);
            answered = true;
            pty.type("\x1b[>0;136;0c\x1b[?6c");
        });
        port.restore(Screen{});
        EXPECT_TRUE(answered) << "the ending waited";
        terminal.join();
    }
    pollfd left{pty.slave, POLLIN, 0};
    EXPECT_EQ(poll(&left, 1, 50), 0) << "nothing left to read";
}

// ---- Asking the terminal about its colours --------------------------------

const std::string kPalette256 = "\x1b]4;255;rgb:eeee/eeee/eeee\a";
const std::string kAnswer256 = "\x1bP1+r636F6C6F7273=323536\x1b\\";
const std::string kAnswerRgb = "\x1bP1+r524742=382F382F38\x1b\\";
const std::string kLacksRgb = "\x1bP0+r524742\x1b\\";
const std::string kAttributes = "\x1b[?64;1;22c";

// The first frame goes out at once in terminfo's colours, whether or not
// anything answers; a better answer redraws the screen in the better form.
// Keys typed among the answers stay keys.
TEST(PosixTerminalColours, DrawsAtOnceAndRedrawsWhenTheTerminalAnswersBetter) {
    struct Case {
        const char* what;
        std::string answers;      // a key 'k' is typed in their middle
        const char* redrawnWith;  // nullptr: no redraw
    };
    const Case cases[] = {
        {"256 colours by the palette", kPalette256 + "k" + kLacksRgb + kAttributes, "\x1b[38;5;"},
        {"256 colours by the capability", kAnswer256 + "k" + kLacksRgb + kAttributes, "\x1b[38;5;"},
        {"direct colour", kAnswer256 + kAnswerRgb + "k" + kAttributes, "\x1b[38;2;"},
        {"only the device attributes", "k" + kAttributes, nullptr},
        {"nothing", "k", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pty pty;
        SystemClock clock;
        PosixTerminal port(clock, pty.setup(), with(kCaps, true, true));
        port.present(screenWithText("Option"), CursorShape::Hidden);
        // No answer was given, and none is waited for: the frame is there.
        const std::string first = pty.screenOutput();
        EXPECT_EQ(first.find(paletteQuestion() + "\x1b[>c\x1b[c"), 0u);
        EXPECT_NE(first.find("Option"), std::string::npos);
        EXPECT_EQ(first.find("\x1b[38;"), std::string::npos) << "terminfo's 8 colours";

        pty.type(c.answers);
        EXPECT_EQ(keysFrom(port, clock, 1), std::vector<Key>{Key::character('k')});
        std::vector<Key> more;
        port.waitInput(clock.now() + 50ms, more);
        EXPECT_TRUE(more.empty()) << "the answers made no keys";
        const std::string after =
            pty.screenOutput(c.redrawnWith ? "Option" : "", first.size()).substr(first.size());
        if (c.redrawnWith) {
            EXPECT_NE(after.find("\x1b[2J"), std::string::npos);
            EXPECT_NE(after.find(c.redrawnWith), std::string::npos);
        } else {
            EXPECT_EQ(after, "");
        }
    }
}

// The answers would come in on a terminal whose keys are not read.
TEST(PosixTerminalColours, NotAskedWhenKeysComeFromElsewhere) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    Pty pty;
    TerminalSetup setup = pty.setup();
    setup.inputFd = fds[0];
    setup.inputIsConsole = false;
    SystemClock clock;
    {
        PosixTerminal port(clock, std::move(setup), with(kCaps, true, true));
        port.present(screenWithText("Option"), CursorShape::Hidden);
        EXPECT_EQ(pty.screenOutput("Option").find("\x1bP"), std::string::npos);
    }
    close(fds[0]);
    close(fds[1]);
}

// ---- Signals, in a child process that owns the port ---------------------

// Every signal whose default action ends the process, faults included.
std::vector<int> fatalSignals() {
    std::vector<int> signals = {SIGTERM,   SIGHUP,  SIGINT,  SIGQUIT,   SIGABRT, SIGALRM, SIGUSR1,
                                SIGUSR2,   SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,
                                SIGSTKFLT, SIGSEGV, SIGBUS,  SIGFPE,    SIGILL,  SIGTRAP, SIGSYS};
    for (int sig : {SIGRTMIN, SIGRTMIN + 1, SIGRTMAX}) signals.push_back(sig);
    return signals;
}

// A child that takes the pty, draws, reports ready, then waits for keys
// until something ends it.
class PortChild {
public:
    // `ignored`: a signal ignored when the program starts (0: none).
    // `drawn`: what shows once the child has drawn.
    explicit PortChild(Pty& pty, bool withCommand = false, int ignored = 0,
                       const TerminalCapabilities& caps = kCaps, std::string_view drawn = "Drawn")
        : pty_(pty) {
        int ready[2];
        if (pipe(ready) != 0) std::abort();
        pid = fork();
        if (pid == 0) runChild(ready[1], withCommand, ignored, caps);
        close(ready[1]);
        if (read(ready[0], &commandGroup, sizeof commandGroup) != sizeof commandGroup)
            commandGroup = -1;
        close(ready[0]);
        pty_.screenOutput(drawn);
    }

    // How the child ended; 0 if it did not end in time.
    int reap() {
        const auto giveUp = std::chrono::steady_clock::now() + kPatience;
        int status = 0;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > giveUp) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                return 0;
            }
            pty_.screenOutput();
            usleep(1000);
        }
        return status;
    }

    pid_t pid = -1;
    pid_t commandGroup = 0;

private:
    [[noreturn]] void runChild(int ready, bool withCommand, int ignored,
                               const TerminalCapabilities& caps) {
        close(pty_.master);  // the terminal's far side belongs to the test
        // Started in the background by a shell without job control, the tests
        // inherit SIGINT and SIGQUIT ignored: each case sets what it means.
        for (int sig : fatalSignals()) signal(sig, SIG_DFL);
        if (ignored != 0) signal(ignored, SIG_IGN);
        setpgid(0, 0);  // a group of its own, so that a stop signal stops it
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);  // SIGQUIT would dump one
        pid_t group = 0;
        if (withCommand) {
            group = fork();
            if (group == 0) {
                setpgid(0, 0);
                for (;;) pause();
            }
            setpgid(group, group);
        }
        SystemClock clock;
        PosixTerminal port(clock, pty_.setup(), caps);
        port.setChildProcessGroup(group);
        port.present(screenWithText("Drawn"), CursorShape::Hidden);
        if (write(ready, &group, sizeof group) != sizeof group) _exit(90);
        for (;;) {
            std::vector<Key> keys;
            port.waitInput(std::nullopt, keys);
        }
    }

    Pty& pty_;
};

TEST(PosixTerminalSignals, FatalSignalsGiveTheTerminalBackAndEndByTheSignal) {
    for (int sig : fatalSignals()) {
        SCOPED_TRACE(strsignal(sig));
        Pty pty;
        const termios before = modesOf(pty.slave);
        PortChild child(pty);
        ASSERT_FALSE(sameModes(modesOf(pty.slave), before)) << "raw while running";
        kill(child.pid, sig);
        const int status = child.reap();
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), sig);
        EXPECT_TRUE(sameModes(modesOf(pty.slave), before));
        const std::string out = pty.screenOutput("\r\n");
        EXPECT_NE(out.find("\x1b[0m\x1b[?7h\x1b[?25h\x1b[25;1H"), std::string::npos);
    }
}

TEST(PosixTerminalSignals, SignalIgnoredAtStartStaysIgnored) {
    Pty pty;
    PortChild child(pty, false, SIGUSR1);
    // Both pending at once, the lower-numbered USR1 would come first.
    kill(child.pid, SIGUSR1);
    kill(child.pid, SIGTERM);
    const int status = child.reap();
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

TEST(PosixTerminal, SignalsAreHandledWhileThePortLivesAndGivenBackAfter) {
    Pty pty;
    SystemClock clock;
    const std::vector<int> signals = fatalSignals();
    std::vector<struct sigaction> inherited(signals.size()), before(signals.size()),
        during(signals.size());
    for (std::size_t i = 0; i < signals.size(); ++i) {
        // What the tests were started with is put back at the end; ignored
        // ones stay ignored by design, and are another test's case.
        sigaction(signals[i], nullptr, &inherited[i]);
        signal(signals[i], SIG_DFL);
        sigaction(signals[i], nullptr, &before[i]);
    }
    {
        PosixTerminal port(clock, pty.setup(), kCaps);
        for (std::size_t i = 0; i < signals.size(); ++i) sigaction(signals[i], nullptr, &during[i]);
    }
    for (std::size_t i = 0; i < signals.size(); ++i) {
        SCOPED_TRACE(strsignal(signals[i]));
        struct sigaction after {};
        sigaction(signals[i], nullptr, &after);
        EXPECT_NE(during[i].sa_handler, before[i].sa_handler);
        EXPECT_EQ(after.sa_handler, before[i].sa_handler);
        sigaction(signals[i], &inherited[i], nullptr);
    }
}

TEST(PosixTerminalSignals, FatalSignalPassesOnToTheRunningCommand) {
    // The command's process is reparented here should its parent die first.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    Pty pty;
    PortChild child(pty, true);
    ASSERT_GT(child.commandGroup, 0);
    kill(child.pid, SIGHUP);
    const int status = child.reap();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGHUP);
    // The program waits for the command to end, reaping it, before it ends
    // itself: by then the command is gone.
    int commandStatus = 0;
    const pid_t reaped = waitpid(child.commandGroup, &commandStatus, WNOHANG);
    const bool gone = reaped == -1 && errno == ECHILD && kill(child.commandGroup, 0) != 0;
    if (!gone) kill(child.commandGroup, SIGKILL);
    prctl(PR_SET_CHILD_SUBREAPER, 0);
    EXPECT_TRUE(gone) << "the command outlived the program";
}

TEST(PosixTerminalSignals, StopGivesTheTerminalBackAndContinueTakesItAgain) {
    Pty pty;
    const termios before = modesOf(pty.slave);
    PortChild child(pty);
    const termios raw = modesOf(pty.slave);
    const std::size_t drawn = pty.received.size();

    kill(child.pid, SIGTSTP);
    int status = 0;
    ASSERT_EQ(waitpid(child.pid, &status, WUNTRACED), child.pid);
    ASSERT_TRUE(WIFSTOPPED(status));
    EXPECT_TRUE(sameModes(modesOf(pty.slave), before));

    kill(child.pid, SIGCONT);
    const std::string redraw = pty.screenOutput("Drawn", drawn).substr(drawn);
    EXPECT_NE(redraw.find("\x1b[2J"), std::string::npos);
    EXPECT_TRUE(sameModes(modesOf(pty.slave), raw));

    kill(child.pid, SIGTERM);
    status = child.reap();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    EXPECT_TRUE(sameModes(modesOf(pty.slave), before));
}

// Keypad mode and the cursor colour are in the bytes prebuilt for the
// handlers: given back on a stop and on a fatal signal, taken again on
// continuing.
TEST(PosixTerminalSignals, StopAndFatalSignalsGiveBackKeypadModeAndCursorColour) {
    Pty pty;
    PortChild child(pty, false, 0, kXtermCaps);
    const std::size_t drawn = pty.received.size();
    EXPECT_NE(pty.received.find(kTakenModes), std::string::npos);

    kill(child.pid, SIGTSTP);
    int status = 0;
    ASSERT_EQ(waitpid(child.pid, &status, WUNTRACED), child.pid);
    ASSERT_TRUE(WIFSTOPPED(status));
    const std::size_t stopped = pty.screenOutput(kGivenBackModes, drawn).size();
    EXPECT_NE(pty.received.find(kGivenBackModes, drawn), std::string::npos) << "on stop";

    kill(child.pid, SIGCONT);
    EXPECT_NE(pty.screenOutput(kTakenModes, stopped).find(kTakenModes, stopped), std::string::npos)
        << "on continuing";
    const std::size_t continued = pty.received.size();

    kill(child.pid, SIGTERM);
    status = child.reap();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    EXPECT_NE(pty.screenOutput(kGivenBackModes, continued).find(kGivenBackModes, continued),
              std::string::npos)
        << "on a fatal signal";
}

TEST(PosixTerminalSignals, HangupEndsTheProgram) {
    Pty pty;
    PortChild child(pty);
    close(pty.master);  // the terminal goes away
    pty.master = -1;
    int status = 0;
    const auto giveUp = std::chrono::steady_clock::now() + kPatience;
    while (waitpid(child.pid, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < giveUp)
        usleep(1000);
    if (!WIFSIGNALED(status)) {
        kill(child.pid, SIGKILL);
        waitpid(child.pid, &status, 0);
        FAIL() << "the program went on without its terminal";
    }
    EXPECT_EQ(WTERMSIG(status), SIGHUP);
}

// A grown window is asked back to its size by a fatal signal and by a stop,
// and asked to grow again on continuing.
TEST(PosixTerminalSignals, SignalsAskAGrownWindowBackToItsSize) {
    for (int sig : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        Pty pty(24, 80);
        // Waiting for the child: a terminal that grows says who it is.
        pty.type("\x1b[>85;95;0c\x1b[?1;2c");
        PortChild child(pty, false, 0, with(kCaps, true, false), kGrowTo80x25);
        ASSERT_NE(pty.received.find(kGrowTo80x25), std::string::npos);
        pty.resize(25, 80);  // the terminal grows
        kill(child.pid, SIGWINCH);
        std::size_t mark = pty.screenOutput("Drawn").size();

        kill(child.pid, SIGTSTP);
        int status = 0;
        ASSERT_EQ(waitpid(child.pid, &status, WUNTRACED), child.pid);
        ASSERT_TRUE(WIFSTOPPED(status));
        EXPECT_NE(pty.screenOutput(kBackTo80x24, mark).find(kBackTo80x24, mark), std::string::npos)
            << "on stop";
        pty.resize(24, 80);  // the terminal shrinks back
        mark = pty.received.size();
        kill(child.pid, SIGCONT);
        EXPECT_NE(pty.screenOutput(kGrowTo80x25, mark).find(kGrowTo80x25, mark), std::string::npos)
            << "on continuing";
        pty.resize(25, 80);
        kill(child.pid, SIGWINCH);
        mark = pty.screenOutput("Drawn", mark).size();

        kill(child.pid, sig);
        status = child.reap();
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig);
        const std::string end = pty.screenOutput(kBackTo80x24, mark).substr(mark);
        ASSERT_GE(end.size(), kBackTo80x24.size());
        EXPECT_EQ(end.substr(end.size() - kBackTo80x24.size()), kBackTo80x24) << "last";
    }
}

}  // namespace
}  // namespace vorsk
