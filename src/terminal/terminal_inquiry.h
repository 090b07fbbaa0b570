#pragma once
// The questions put to the terminal, in rounds that each end with the
// primary device attributes (CSI c), which every terminal answers, and
// answers last: so the end of a round is known without waiting for answers
// that never come. The first round asks only what every terminal parses:
// who it is (CSI > c) and, where colours are in doubt, its palette's last
// entry. Only a terminal whose answer licenses string queries (DCS) gets a
// second: its colour capabilities and whether it takes the cursor style.
#include <string>

#include "core/clock.h"
#include "terminal/terminal_identity.h"
#include "terminal/terminal_replies.h"

namespace vorsk {

class TerminalInquiry {
public:
    // The first round.
    std::string begin(bool askColours, MonoTime now);
    // Takes one answer of the terminal's.
    void take(const TerminalReply& reply);
    // The second round, once the first is answered and the terminal takes
    // it; empty otherwise, and after it was asked once.
    std::string nextRound(MonoTime now);

    bool asked() const { return roundsAsked_ > 0; }
    // The first round's answers are in: the terminal said who it is, or
    // did not.
    bool identified() const { return roundsAnswered_ > 0; }
    const TerminalLicence& licence() const { return licence_; }
    // The terminal reported its cursor style, so it takes the shapes.
    bool cursorStyleReported() const { return !cursorStyle_.empty(); }
    // The sequence that sets the reported style again (DECSCUSR); empty
    // before a report.
    const std::string& cursorStyle() const { return cursorStyle_; }
    // Rounds asked whose answers have not all come yet.
    bool awaiting() const { return roundsAnswered_ < roundsAsked_; }
    // When the last round was asked.
    MonoTime lastAskedAt() const { return lastAskedAt_; }

private:
    bool askColours_ = false;
    int roundsAsked_ = 0;
    int roundsAnswered_ = 0;
    TerminalLicence licence_;
    std::string cursorStyle_;
    MonoTime lastAskedAt_{};
};

}  // namespace vorsk
