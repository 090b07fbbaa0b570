#pragma once
// Watching the emulator while a DOS tool runs in it: the tool's screen,
// as the DOS-side helper sends it, drawn on the display as it changes;
// keys typed on the emulator's keyboard as they come, Ctrl+C among them,
// and those the tool left unread returned for the terminal's next reader;
// the third Ctrl+C within two seconds, the operator's break from outside
// and the interpreter's own endings passed on as the emulator's end.
#include <csignal>
#include <optional>

#include "base/text_screen.h"
#include "process/child.h"
#include "terminal/key_decoder.h"

namespace vorsk::cmd {

struct EmulatorEnd {
    int status = 1;     // the emulator's own; DOSBox's says nothing of the program
    int interrupt = 0;  // SIGINT or SIGQUIT when the operator broke in
    int ending = 0;     // SIGTERM or SIGHUP meant for the interpreter itself
};

struct MirrorIo {
    int line = -1;     // the channel's master side
    int keys = -1;     // where typed keys come from; -1 for none
    int keyFeed = -1;  // the emulator's keyboard: key presses out; -1 for none
    int display = -1;  // the terminal the screen is drawn on; -1 for none
    // The report to the program that started us, which takes the keys left
    // unread (base/host_report.h); -1: they go back into the terminal.
    int unreadKeys = -1;
    bool utf8 = true;
    KeySequences terminalKeys{};  // the terminal's own, beside the built-in ones
    bool clearFirst = false;      // the display shows something else: start it blank
    // The display gives its own cursor shape back after us (the program that
    // started us does), so the tool's shape may be mirrored.
    bool shapes = false;
};

// Supervises `emulator` until it has ended and the line is drained.
// `signals` are blocked on entry; `screen` starts as the tool's starting
// screen and ends as what the display shows of its last.
EmulatorEnd superviseMirrored(Child& emulator, const sigset_t& signals, const MirrorIo& io,
                              TextScreen& screen);

}  // namespace vorsk::cmd
