#pragma once
// The async-signal-safe way out: handlers that give the terminal back when
// a signal ends or stops the program, and the flags by which a resize, a
// stop or a continue reaches the main flow.
//
// Only one path may be installed at a time: the handlers share the saved
// terminal modes and the bytes that give the terminal back.
#include <sys/types.h>
#include <termios.h>

#include <array>
#include <chrono>
#include <csignal>
#include <string_view>

#include "system/unique_descriptor.h"

namespace vorsk {

// Holds off, while it lives, the signals whose handlers write to the
// terminal, so that none lands inside an escape sequence.
class WritingSignalsHeld {
public:
    WritingSignalsHeld();
    ~WritingSignalsHeld();
    WritingSignalsHeld(const WritingSignalsHeld&) = delete;
    WritingSignalsHeld& operator=(const WritingSignalsHeld&) = delete;

private:
    sigset_t old_;
};

class TerminalSignalPath {
public:
    TerminalSignalPath() = default;
    ~TerminalSignalPath() { remove(); }
    TerminalSignalPath(const TerminalSignalPath&) = delete;
    TerminalSignalPath& operator=(const TerminalSignalPath&) = delete;

    // ttyFd (-1: none) gets `saved` back and screenFd (-1: none) the finish
    // bytes when a signal ends or stops the program.
    void install(int ttyFd, int screenFd, const termios& saved);
    void remove();

    // Only while WritingSignalsHeld: the bytes a handler writes to give the
    // screen back; cut to what the handlers keep room for.
    void setFinishBytes(std::string_view bytes);
    // Only while WritingSignalsHeld: answers the terminal owes are due
    // within `fromNow` (zero: none owed); a handler reads and drops what
    // comes until then, so none reaches the shell.
    void setAnswersDue(std::chrono::milliseconds fromNow);
    // The main flow gave the terminal back: the handlers leave it alone.
    void markRestored();

    // The process group of a running command (0: none); a fatal signal
    // passes on to it before the terminal is given back.
    void setChildProcessGroup(pid_t group);
    // Readable when a resize, a stop or a continue wants handling (-1: not
    // installed); drainEvents empties it.
    int eventDescriptor() const;
    void drainEvents();
    // Whether the program was continued after a stop since last asked; a
    // continue covers any resize meanwhile.
    bool takeContinued();
    bool takeResized();
    // Whether the continue came after a stop that gave the terminal back.
    bool takeStopped();

private:
    // What each signal did before, and whether this path replaced it.
    std::array<struct sigaction, NSIG> previous_{};
    std::array<bool, NSIG> replaced_{};
    bool installed_ = false;
    // Written by the handlers when a resize, a stop or a continue wants
    // handling; read by the main flow.
    UniqueDescriptor wakeRead_;
    UniqueDescriptor wakeWrite_;
};

// The terminal is gone: end as a hangup would, giving back what still can
// be given back.
[[noreturn]] void endOnHangup();

}  // namespace vorsk
