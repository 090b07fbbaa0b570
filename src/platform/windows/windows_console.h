#pragma once
// The terminal port on a Windows console: keys from console input records,
// the screen written as cells at the window's top-left, Ctrl+C and
// Ctrl+Break from the console's control events, and modes, code pages and
// cursor handed back exactly as found however the program ends, a closed
// console window included.
//
// Only one WindowsConsole may be live at a time: the control handler, which
// runs on a thread of its own, finds it through the port's file-scope state.
#include <windows.h>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "core/terminal_port.h"
#include "platform/windows/owned_handle.h"
#include "platform/windows/pipe_reader.h"

namespace vorsk {

// The handles the port works with.
// Plain handles are borrowed and never closed here.
struct ConsoleSetup {
    HANDLE input = INVALID_HANDLE_VALUE;           // keys come from here
    HANDLE screen = INVALID_HANDLE_VALUE;          // the console screen; invalid: none
    HANDLE standardOutput = INVALID_HANDLE_VALUE;  // where redirected output goes
    // Holds screen when it was opened for the port, which closes it last,
    // after the console is given back.
    OwnedHandle openedScreen;
    bool inputIsConsole = false;
    bool outputIsConsole = false;
};

// The process's own setup: the screen on standard output when it is the
// console, else on the console itself (CONOUT$) when there is one.
ConsoleSetup findConsole();

class WindowsConsole final : public TerminalPort {
public:
    WindowsConsole(const Clock& clock, ConsoleSetup setup);
    ~WindowsConsole() override;
    WindowsConsole(const WindowsConsole&) = delete;
    WindowsConsole& operator=(const WindowsConsole&) = delete;

    InputResult waitInput(std::optional<MonoTime> deadline, std::vector<Key>& keys) override;
    void discardInput() override;
    void bell() override;
    bool screenHidden() const override { return tooSmall_; }
    bool inputIsConsole() const override { return setup_.inputIsConsole; }
    bool outputIsConsole() const override { return setup_.outputIsConsole; }
    void writeRedirectedOutput(std::string_view bytes) override;
    void restore(const Screen& screen) override;

    // For the command executor. While a command runs it has the console as
    // this program found it, and the break keys are its own; the third
    // within the break rule's time ends its job, all of it.
    void handOver(HANDLE job);
    bool commandEndedByBreak() const;
    // Takes the console back; what the command left in the window becomes
    // `screen`'s cells and its cursor the print position.
    void resume(Screen& screen);
    // The handles a command gets as its standard input and output.
    HANDLE commandInput() const { return setup_.input; }
    HANDLE commandOutput() const;

    // For the control handler, on its own thread, when the console closes
    // or the program is ended from outside: modes, code pages and cursor
    // given back as found, the picture left as it is.
    void restoreFromHandler();

private:
    void draw(const Screen& screen, CursorShape cursor) override;

    struct Found {
        DWORD inputMode = 0;
        DWORD outputMode = 0;
        UINT inputCodePage = 0;
        UINT outputCodePage = 0;
        CONSOLE_CURSOR_INFO cursor{};
        WORD attributes = 0x07;  // the window's own colours
        bool inputModeKnown = false;
        bool outputModeKnown = false;
        bool cursorKnown = false;
    };

    void takeConsole();
    void restoreModes();
    bool readConsoleEvents(std::vector<Key>& keys);
    InputResult readRedirected(std::optional<MonoTime> deadline, std::vector<Key>& keys);
    DWORD timeoutUntil(std::optional<MonoTime> deadline) const;
    void checkSize();
    void drawChanges(const Screen& screen);
    void showCursor(const Screen& screen, CursorShape cursor);
    void showTooSmallNotice(int rows, int columns);
    void clearNotice();
    void refuseWhileTooSmall(std::vector<Key>& keys, std::size_t from, InputResult& result);
    bool windowOrigin(COORD& origin, int& rows, int& columns) const;
    DWORD foundCursorSize() const;

    const Clock& clock_;
    ConsoleSetup setup_;  // destroyed after everything below
    Found found_;
    OwnedHandle wake_;    // set by the control handler
    std::mutex drawing_;  // held while the console is written
    bool finished_ = false;
    bool tooSmall_ = false;
    bool leftAtNotice_ = false;  // the operator left from the notice
    bool endOfInput_ = false;
    std::optional<Screen> shown_;  // what the console shows, when known
    std::optional<CursorShape> shownCursor_;
    std::unique_ptr<PipeReader> pipe_;  // keys from a pipe, once one is read
};

}  // namespace vorsk
