#pragma once
// The terminal port on a POSIX terminal: keys read raw from standard input,
// the screen drawn by a TerminalWriter, and the terminal handed back exactly
// as it was found however the program ends, fatal signals included.
//
// Only one PosixTerminal may be live at a time: the signal handlers share
// the saved terminal modes and the bytes that give the terminal back.
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/terminal_port.h"
#include "platform/posix/terminal_setup.h"
#include "platform/posix/terminal_signal_path.h"
#include "terminal/key_decoder.h"
#include "terminal/key_reader.h"
#include "terminal/terminal_inquiry.h"
#include "terminal/terminal_writer.h"
#include "terminal/window_growth.h"

namespace vorsk {

class PosixTerminal final : public TerminalPort {
public:
    PosixTerminal(const Clock& clock, TerminalSetup setup, const TerminalCapabilities& caps,
                  KeyDecoderConfig keys = {});
    ~PosixTerminal() override;
    PosixTerminal(const PosixTerminal&) = delete;
    PosixTerminal& operator=(const PosixTerminal&) = delete;

    InputResult waitInput(std::optional<MonoTime> deadline, std::vector<Key>& keys) override;
    void discardInput() override;
    std::optional<std::vector<TypedBytes>> handOverKeys(std::size_t count) override;
    void bell() override;
    bool screenHidden() const override { return tooSmall_; }
    bool inputIsConsole() const override { return setup_.inputIsConsole; }
    bool outputIsConsole() const override { return setup_.outputIsConsole; }
    void writeRedirectedOutput(std::string_view bytes) override;
    void restore(const Screen& screen) override;

    // For the command runner: the descriptor keys are read from (-1: none)
    // and the terminal the screen is drawn on (-1: none).
    int inputDescriptor() const { return setup_.inputFd; }
    int outputDescriptor() const { return setup_.screenFd; }
    // The process group of a running command (0: none); a fatal signal
    // passes on to it before the terminal is given back.
    void setChildProcessGroup(pid_t group);
    // For a wait outside waitInput (a running command): the descriptor
    // becomes readable when a resize, a stop or a continue wants handling,
    // and handleEvents handles it, so the picture and the raw mode come back
    // without waiting for the command to end.
    int eventDescriptor() const;
    void handleEvents();
    // Bytes typed while a command ran that it never read, with the times
    // they came: they are the next keys, ahead of anything still waiting on
    // the terminal, decoded as they were typed.
    void returnTypedBytes(const std::vector<TypedBytes>& typed);

private:
    static constexpr std::size_t kReadChunk = 256;

    void draw(const Screen& screen, CursorShape cursor) override;
    void redrawLast();

    void enterRawMode();
    void ask(bool askColours);
    void handleSignalFlags();
    void checkSize();
    void tendNotice();
    void redraw();
    void awaitAnswers();
    void noteAnswersDue();
    void restoreModesAndPicture(const Screen& screen);
    void writeScreen(const std::string& bytes, bool draws = true);
    void refreshFinishBytes();
    void setFinishBytes();
    int pollTimeout(std::optional<MonoTime> deadline) const;
    bool readInput(std::vector<Key>& keys);
    void takeReplies(const std::vector<TerminalReply>& replies);
    void refuseWhileTooSmall(std::vector<Key>& keys, std::size_t from, InputResult& result);

    const Clock& clock_;
    // Destroyed after everything below, so a screen opened for the port is
    // closed only after the terminal is given back.
    TerminalSetup setup_;
    TerminalWriter writer_;
    KeyReader reader_;
    int ttyFd_ = -1;  // the terminal whose modes are changed
    bool inputIsTerminal_ = false;
    termios saved_{};
    termios raw_{};
    bool modesChanged_ = false;
    bool finished_ = false;
    bool tooSmall_ = false;
    WindowSize size_;                        // as last seen
    bool noticeShown_ = false;               // the too-small notice is on the screen
    std::optional<MonoTime> noticeDue_;      // when the waiting notice is looked at again
    std::optional<MonoTime> growthAskedAt_;  // when the window was asked to grow
    bool leftAtNotice_ = false;              // the operator left from the notice
    bool shown_ = false;                     // something was drawn: the notice, a frame, a bell
    bool mayAsk_ = false;
    WindowGrowth growth_;
    TerminalInquiry inquiry_;
    bool styleAskedUnchanged_ = false;  // the cursor style was asked before we set one
    bool endOfInput_ = false;
    TerminalSignalPath signals_;
};

}  // namespace vorsk
