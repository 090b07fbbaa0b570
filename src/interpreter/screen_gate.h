#pragma once
// Started ahead of our line's turn, we wait at the gate the program that
// started us named, until it hands us the screen as it is when the line is
// due, or lets us go without it: then the line does not run.
#include <optional>

#include "base/text_screen.h"

namespace vorsk::cmd {

struct GateOpening {
    bool lineDue = false;
    TextScreen screen;
};

// Nothing when no gate is named, or what is named is no gate of ours (not
// a stream socket): we then run at once, as usual. The variable is removed,
// so that no program we start sees it.
std::optional<GateOpening> awaitGate();

}  // namespace vorsk::cmd
