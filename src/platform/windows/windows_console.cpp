#include "platform/windows/windows_console.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <utility>

#include "base/break_rule.h"
#include "base/failure.h"
#include "core/too_small_notice.h"
#include "platform/windows/console_cells.h"
#include "platform/windows/console_key_map.h"

namespace vorsk {

namespace {
// Our own input mode: key records only (Ctrl+C as a key where the console
// allows it), no echo, no line editing, window size changes reported.
constexpr DWORD kOwnInputMode = ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS;
constexpr DWORD kBellHertz = 800;
constexpr DWORD kBellMilliseconds = 200;
constexpr DWORD kInputRecordsAtOnce = 64;
constexpr wchar_t kConsoleOutput[] = L"CONOUT$";
// The exit code of a command the break rule ended, as a Ctrl+C end gives.
constexpr UINT kEndedByBreakCode = 0xC000013A;

// Shared with the control handler, which runs on a thread of its own.
std::atomic<WindowsConsole*> gPort{nullptr};
std::atomic<bool> gCommandRunning{false};
std::atomic<bool> gKeysFromConsole{false};
std::mutex gBreakLock;
std::vector<Key> gBreakKeys;  // guarded by gBreakLock
// The running command's job, and the breaks pressed while it runs.
std::atomic<HANDLE> gCommandJob{nullptr};
BreakPresses gCommandBreaks;  // guarded by gBreakLock
std::atomic<bool> gEndedByBreak{false};
HANDLE gWake = nullptr;

BOOL WINAPI onControlEvent(DWORD event) {
    WindowsConsole* port = gPort.load();
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            if (gCommandRunning.load()) {
                // The command's to handle, but the third within the break
                // rule's time ends all of it, should it ignore them.
                const std::lock_guard lock(gBreakLock);
                const HANDLE job = gCommandJob.load();
                if (job != nullptr &&
                    answerToBreak(gCommandBreaks, std::chrono::steady_clock::now()) ==
                        BreakAnswer::End) {
                    gEndedByBreak = true;
                    TerminateJobObject(job, kEndedByBreakCode);
                }
                return TRUE;
            }
            if (!gKeysFromConsole.load()) {
                // Keys come from elsewhere: the break ends the program, as
                // the system would, once the console is given back.
                if (port) port->restoreFromHandler();
                return FALSE;
            }
            {
                const std::lock_guard lock(gBreakLock);
                gBreakKeys.push_back(event == CTRL_C_EVENT ? Key::character(3)
                                                           : Key::extendedKey(scan::CtrlBreak));
            }
            if (gWake) SetEvent(gWake);
            return TRUE;
        default:  // closed, logged off, shut down: the process ends after this
            if (port) port->restoreFromHandler();
            return FALSE;
    }
}

void takeBreakKeys(std::vector<Key>& keys) {
    const std::lock_guard lock(gBreakLock);
    keys.insert(keys.end(), gBreakKeys.begin(), gBreakKeys.end());
    gBreakKeys.clear();
}

bool isConsole(HANDLE handle) {
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode);
}

// Writes everything; false when the handle fails.
bool writeAll(HANDLE handle, std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1U << 16));
        if (!WriteFile(handle, bytes.data(), chunk, &written, nullptr) || written == 0)
            return false;
        bytes.remove_prefix(written);
    }
    return true;
}
}  // namespace

ConsoleSetup findConsole() {
    ConsoleSetup setup;
    setup.input = GetStdHandle(STD_INPUT_HANDLE);
    setup.standardOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    setup.inputIsConsole = isConsole(setup.input);
    setup.outputIsConsole = isConsole(setup.standardOutput);
    if (setup.outputIsConsole) {
        setup.screen = setup.standardOutput;
    } else {
        OwnedHandle console(CreateFileW(kConsoleOutput, GENERIC_READ | GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                        0, nullptr));
        if (isConsole(console.get())) {
            setup.screen = console.get();
            setup.openedScreen = std::move(console);
        }
    }
    return setup;
}

WindowsConsole::WindowsConsole(const Clock& clock, ConsoleSetup setup)
    : clock_(clock), setup_(std::move(setup)) {
    endOfInput_ = setup_.input == INVALID_HANDLE_VALUE || setup_.input == nullptr;
    if (setup_.inputIsConsole && GetConsoleMode(setup_.input, &found_.inputMode))
        found_.inputModeKnown = true;
    if (setup_.screen != INVALID_HANDLE_VALUE) {
        found_.outputModeKnown = GetConsoleMode(setup_.screen, &found_.outputMode);
        found_.cursorKnown = GetConsoleCursorInfo(setup_.screen, &found_.cursor);
        CONSOLE_SCREEN_BUFFER_INFO info{};
        if (GetConsoleScreenBufferInfo(setup_.screen, &info)) found_.attributes = info.wAttributes;
    }
    found_.inputCodePage = GetConsoleCP();
    found_.outputCodePage = GetConsoleOutputCP();
    wake_.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    gWake = wake_.get();
    gKeysFromConsole = setup_.inputIsConsole;
    gCommandRunning = false;
    gPort = this;
    SetConsoleCtrlHandler(onControlEvent, TRUE);
    takeConsole();
    if (setup_.screen != INVALID_HANDLE_VALUE) checkSize();
}

WindowsConsole::~WindowsConsole() {
    restore(lastPresented() ? lastPresented()->screen : Screen{});
    SetConsoleCtrlHandler(onControlEvent, FALSE);
    gPort = nullptr;
    gWake = nullptr;
}

void WindowsConsole::takeConsole() {
    if (found_.inputModeKnown) SetConsoleMode(setup_.input, kOwnInputMode);
}

void WindowsConsole::restoreModes() {
    if (found_.inputModeKnown) SetConsoleMode(setup_.input, found_.inputMode);
    if (found_.outputModeKnown) SetConsoleMode(setup_.screen, found_.outputMode);
    if (found_.inputCodePage != 0) SetConsoleCP(found_.inputCodePage);
    if (found_.outputCodePage != 0) SetConsoleOutputCP(found_.outputCodePage);
    if (found_.cursorKnown) SetConsoleCursorInfo(setup_.screen, &found_.cursor);
}

void WindowsConsole::restoreFromHandler() {
    const std::lock_guard lock(drawing_);
    if (finished_) return;
    finished_ = true;
    restoreModes();
}

DWORD WindowsConsole::foundCursorSize() const {
    return found_.cursorKnown ? found_.cursor.dwSize : 0;
}

bool WindowsConsole::windowOrigin(COORD& origin, int& rows, int& columns) const {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(setup_.screen, &info)) return false;
    origin = COORD{info.srWindow.Left, info.srWindow.Top};
    rows = info.srWindow.Bottom - info.srWindow.Top + 1;
    columns = info.srWindow.Right - info.srWindow.Left + 1;
    return true;
}

void WindowsConsole::checkSize() {
    COORD origin{};
    int rows = 0;
    int columns = 0;
    if (!windowOrigin(origin, rows, columns)) return;
    tooSmall_ = windowTooSmall(rows, columns);
    shown_.reset();
    shownCursor_.reset();
    if (tooSmall_) {
        showTooSmallNotice(rows, columns);
        return;
    }
    if (const std::optional<PresentedFrame>& last = lastPresented()) {
        drawChanges(last->screen);
        showCursor(last->screen, last->cursor);
    }
}

void WindowsConsole::showTooSmallNotice(int rows, int columns) {
    COORD origin{};
    if (!windowOrigin(origin, rows, columns)) return;
    std::vector<CHAR_INFO> cells = tooSmallNotice(rows, columns);
    if (cells.empty()) return;
    SMALL_RECT area{origin.X, origin.Y, static_cast<SHORT>(origin.X + columns - 1),
                    static_cast<SHORT>(origin.Y + rows - 1)};
    WriteConsoleOutputW(setup_.screen, cells.data(),
                        COORD{static_cast<SHORT>(columns), static_cast<SHORT>(rows)}, COORD{0, 0},
                        &area);
    const CONSOLE_CURSOR_INFO hidden = cursorFor(CursorShape::Hidden, foundCursorSize());
    SetConsoleCursorInfo(setup_.screen, &hidden);
}

// The window blank in its own colours, the cursor at its top-left.
void WindowsConsole::clearNotice() {
    COORD origin{};
    int rows = 0;
    int columns = 0;
    if (!windowOrigin(origin, rows, columns)) return;
    CHAR_INFO blank{};
    blank.Char.UnicodeChar = L' ';
    blank.Attributes = found_.attributes;
    std::vector<CHAR_INFO> cells(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns),
                                 blank);
    SMALL_RECT area{origin.X, origin.Y, static_cast<SHORT>(origin.X + columns - 1),
                    static_cast<SHORT>(origin.Y + rows - 1)};
    WriteConsoleOutputW(setup_.screen, cells.data(),
                        COORD{static_cast<SHORT>(columns), static_cast<SHORT>(rows)}, COORD{0, 0},
                        &area);
    SetConsoleCursorPosition(setup_.screen, origin);
}

void WindowsConsole::drawChanges(const Screen& screen) {
    COORD origin{};
    int rows = 0;
    int columns = 0;
    if (!windowOrigin(origin, rows, columns)) return;
    for (const RowChange& change : changedRows(shown_, screen)) {
        const int width = change.lastColumn - change.firstColumn + 1;
        std::vector<CHAR_INFO> cells;
        cells.reserve(static_cast<std::size_t>(width));
        for (int column = change.firstColumn; column <= change.lastColumn; ++column)
            cells.push_back(consoleCell(screen.at(change.row, column)));
        const SHORT top = static_cast<SHORT>(origin.Y + change.row - 1);
        SMALL_RECT area{static_cast<SHORT>(origin.X + change.firstColumn - 1), top,
                        static_cast<SHORT>(origin.X + change.lastColumn - 1), top};
        WriteConsoleOutputW(setup_.screen, cells.data(), COORD{static_cast<SHORT>(width), 1},
                            COORD{0, 0}, &area);
    }
    shown_ = screen;
}

void WindowsConsole::showCursor(const Screen& screen, CursorShape cursor) {
    if (cursor != CursorShape::Hidden) {
        COORD origin{};
        int rows = 0;
        int columns = 0;
        if (windowOrigin(origin, rows, columns)) {
            const int column =
                std::min(screen.column(), kColumns);  // column 80 during a pending wrap
            SetConsoleCursorPosition(setup_.screen,
                                     COORD{static_cast<SHORT>(origin.X + column - 1),
                                           static_cast<SHORT>(origin.Y + screen.row() - 1)});
        }
    }
    if (shownCursor_ == cursor) return;
    const CONSOLE_CURSOR_INFO info = cursorFor(cursor, foundCursorSize());
    SetConsoleCursorInfo(setup_.screen, &info);
    shownCursor_ = cursor;
}

void WindowsConsole::draw(const Screen& screen, CursorShape cursor) {
    const std::lock_guard lock(drawing_);
    if (finished_ || setup_.screen == INVALID_HANDLE_VALUE || tooSmall_) return;
    drawChanges(screen);
    showCursor(screen, cursor);
}

DWORD WindowsConsole::timeoutUntil(std::optional<MonoTime> deadline) const {
    if (!deadline) return INFINITE;
    const Duration remaining = *deadline - clock_.now();
    if (remaining <= Duration::zero()) return 0;
    const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(remaining).count();
    return static_cast<DWORD>(std::min<long long>(milliseconds, INFINITE - 1));
}

bool WindowsConsole::readConsoleEvents(std::vector<Key>& keys) {
    DWORD waiting = 0;
    if (!GetNumberOfConsoleInputEvents(setup_.input, &waiting)) return false;
    if (waiting == 0) return true;
    INPUT_RECORD records[kInputRecordsAtOnce];
    DWORD read = 0;
    if (!ReadConsoleInputW(setup_.input, records, std::min(waiting, kInputRecordsAtOnce), &read))
        return false;
    bool resized = false;
    for (DWORD i = 0; i < read; ++i) {
        if (records[i].EventType == KEY_EVENT) appendKeys(records[i].Event.KeyEvent, keys);
        if (records[i].EventType == WINDOW_BUFFER_SIZE_EVENT) resized = true;
    }
    if (resized && setup_.screen != INVALID_HANDLE_VALUE) {
        const std::lock_guard lock(drawing_);
        if (!finished_) checkSize();
    }
    return true;
}

// One byte per key, so that nothing is read ahead of the program (a command
// started later reads on from the same place). A pipe is read on a thread
// of its own, which may hold one byte that came after a wait gave up.
InputResult WindowsConsole::readRedirected(std::optional<MonoTime> deadline,
                                           std::vector<Key>& keys) {
    unsigned char byte = 0;
    if (GetFileType(setup_.input) == FILE_TYPE_PIPE) {
        if (!pipe_) pipe_ = std::make_unique<PipeReader>(setup_.input);
        for (;;) {
            const PipeReader::Outcome outcome =
                pipe_->next(timeoutUntil(deadline), wake_.get(), byte);
            takeBreakKeys(keys);
            if (outcome == PipeReader::Outcome::Byte) break;
            if (outcome == PipeReader::Outcome::Ended) {
                endOfInput_ = true;
                return InputResult{true};
            }
            ResetEvent(wake_.get());
            if (!keys.empty() || (deadline && clock_.now() >= *deadline)) return {};
        }
    } else {
        DWORD read = 0;
        if (!ReadFile(setup_.input, &byte, 1, &read, nullptr)) {
            const DWORD error = GetLastError();
            if (error != ERROR_BROKEN_PIPE && error != ERROR_HANDLE_EOF &&
                error != ERROR_INVALID_HANDLE)
                raiseFailure(FailureCode::DeviceIoError, FailureSite::ReadInput);
            read = 0;
        }
        if (read == 0) {
            endOfInput_ = true;
            return InputResult{true};
        }
    }
    keys.push_back(Key::character(byte));
    return {};
}

// Keys typed under the notice never act unseen; leaving from there is
// remembered for the give-back.
void WindowsConsole::refuseWhileTooSmall(std::vector<Key>& keys, std::size_t from,
                                         InputResult& result) {
    if (!tooSmall_ || !setup_.inputIsConsole) return;
    switch (refuseKeysUnderNotice(keys, from, result)) {
        case KeysUnderNotice::Leave: leftAtNotice_ = true; break;
        case KeysUnderNotice::ThrownAway: bell(); break;
        case KeysUnderNotice::None: break;
    }
}

InputResult WindowsConsole::waitInput(std::optional<MonoTime> deadline, std::vector<Key>& keys) {
    const std::size_t before = keys.size();
    const bool hiddenBefore = tooSmall_;
    InputResult result;
    for (;;) {
        takeBreakKeys(keys);
        refuseWhileTooSmall(keys, before, result);
        if (result.leave || keys.size() > before) return result;
        if (endOfInput_) return InputResult{true};
        if (!setup_.inputIsConsole) return readRedirected(deadline, keys);
        const HANDLE watched[2] = {setup_.input, wake_.get()};
        const DWORD ready = WaitForMultipleObjects(2, watched, FALSE, timeoutUntil(deadline));
        if (ready == WAIT_FAILED) raiseFailure(FailureCode::DeviceIoError, FailureSite::ReadInput);
        if (ready == WAIT_OBJECT_0 + 1) ResetEvent(wake_.get());
        if (ready == WAIT_OBJECT_0 && !readConsoleEvents(keys))
            raiseFailure(FailureCode::DeviceIoError, FailureSite::ReadInput);
        takeBreakKeys(keys);
        refuseWhileTooSmall(keys, before, result);
        result.sightChanged = tooSmall_ != hiddenBefore;
        if (result.leave || result.sightChanged || keys.size() > before) return result;
        if (deadline && clock_.now() >= *deadline) return result;
    }
}

void WindowsConsole::discardInput() {
    if (!setup_.inputIsConsole) return;  // redirected input is read on, as it stands
    FlushConsoleInputBuffer(setup_.input);
    std::vector<Key> dropped;
    takeBreakKeys(dropped);
}

void WindowsConsole::bell() {
    if (finished_) return;
    Beep(kBellHertz, kBellMilliseconds);
}

void WindowsConsole::writeRedirectedOutput(std::string_view bytes) {
    // Text files on Windows end their lines with CR LF. Only the failure
    // report comes here, on the way out: a failing stream cannot be
    // reported anywhere, so the rest is dropped.
    std::string text;
    for (char c : bytes) {
        if (c == '\n') text.push_back('\r');
        text.push_back(c);
    }
    writeAll(setup_.standardOutput, text);
}

HANDLE WindowsConsole::commandOutput() const {
    return setup_.screen != INVALID_HANDLE_VALUE ? setup_.screen : setup_.standardOutput;
}

void WindowsConsole::handOver(HANDLE job) {
    const std::lock_guard lock(drawing_);
    {
        const std::lock_guard breaks(gBreakLock);
        gCommandBreaks = {};
    }
    gEndedByBreak = false;
    gCommandJob = job;
    gCommandRunning = true;
    if (found_.inputModeKnown) SetConsoleMode(setup_.input, found_.inputMode);
}

bool WindowsConsole::commandEndedByBreak() const { return gEndedByBreak.load(); }

void WindowsConsole::resume(Screen& screen) {
    const std::lock_guard lock(drawing_);
    gCommandRunning = false;
    gCommandJob = nullptr;
    takeConsole();
    // A command may have changed these; ours are as found.
    if (found_.outputModeKnown) SetConsoleMode(setup_.screen, found_.outputMode);
    shownCursor_.reset();
    COORD origin{};
    int rows = 0;
    int columns = 0;
    if (finished_ || tooSmall_ || !windowOrigin(origin, rows, columns)) return;
    std::vector<CHAR_INFO> cells(static_cast<std::size_t>(kRows * kColumns));
    SMALL_RECT area{origin.X, origin.Y, static_cast<SHORT>(origin.X + kColumns - 1),
                    static_cast<SHORT>(origin.Y + kRows - 1)};
    if (!ReadConsoleOutputW(setup_.screen, cells.data(), COORD{kColumns, kRows}, COORD{0, 0},
                            &area))
        return;
    for (int row = 1; row <= kRows; ++row)
        for (int column = 1; column <= kColumns; ++column)
            screen.at(row, column) =
                cellFromConsole(cells[static_cast<std::size_t>((row - 1) * kColumns + column - 1)]);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (GetConsoleScreenBufferInfo(setup_.screen, &info)) {
        const int row = std::clamp(info.dwCursorPosition.Y - origin.Y + 1, 1, kRows);
        const int column = std::clamp(info.dwCursorPosition.X - origin.X + 1, 1, kColumns);
        screen.moveTo(row, column);
    }
    shown_ = screen;
}

void WindowsConsole::restore(const Screen& screen) {
    const std::lock_guard lock(drawing_);
    if (finished_) return;
    finished_ = true;
    if (setup_.screen != INVALID_HANDLE_VALUE && leftAtNotice_) {
        clearNotice();
    } else if (setup_.screen != INVALID_HANDLE_VALUE && lastPresented()) {
        if (tooSmall_) shown_.reset();
        drawChanges(screen);
        const int column = std::min(screen.column(), kColumns);
        COORD origin{};
        int rows = 0;
        int columns = 0;
        if (windowOrigin(origin, rows, columns))
            SetConsoleCursorPosition(setup_.screen,
                                     COORD{static_cast<SHORT>(origin.X + column - 1),
                                           static_cast<SHORT>(origin.Y + screen.row() - 1)});
    }
    if (setup_.inputIsConsole) FlushConsoleInputBuffer(setup_.input);
    restoreModes();
    gPort = nullptr;
}

}  // namespace vorsk
