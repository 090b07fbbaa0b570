#pragma once
// A fake terminal and clock for driving the core in tests: keys are scripted
// at moments of a fake monotonic clock, and every wait advances that clock
// instead of sleeping.
#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/clock.h"
#include "core/screen.h"
#include "core/terminal_port.h"

namespace vorsk::testing {

using namespace std::chrono_literals;

class FakeTerminal final : public TerminalPort, public Clock {
public:
    struct Scheduled {
        MonoTime at;
        Key key;
        bool thrownAway = false;  // typed, but thrown away by the port
    };

    // Time of day at the fake clock's zero, in hundredths since midnight.
    explicit FakeTerminal(long startHundredths = 12L * 3600 * 100) : start_(startHundredths) {}

    // Keys that arrive at a moment of the fake clock (default: now).
    void typeAt(MonoTime at, Key key) { schedule({at, key}); }
    void type(Key key) { typeAt(now_, key); }
    // Keys typed at that moment that the port throws away (the screen could
    // not be seen).
    void throwAwayAt(MonoTime at) { schedule({at, Key{}, true}); }
    void type(const std::string& text) {
        for (char c : text) type(Key::character(static_cast<std::uint8_t>(c)));
    }
    void typeExtended(std::uint8_t scan) { type(Key::extendedKey(scan)); }
    // Redirected input that ends once the scripted keys are used up.
    void endInputAfterScript() { endAfterScript_ = true; }
    void setConsoleFlags(bool input, bool output) {
        inputIsConsole_ = input;
        outputIsConsole_ = output;
    }
    void advance(Duration d) { now_ += d; }
    // The too-small notice hides the screen from `from` until `until`.
    void hideBetween(MonoTime from, MonoTime until) {
        hiddenFrom_ = from;
        hiddenUntil_ = until;
    }
    // From this moment of the fake clock on, input ends: a test whose code
    // would wait for ever ends instead.
    void giveUpAt(MonoTime at) { giveUpAt_ = at; }
    // The program is held up once: the first wait that ends at or after
    // `at` ends `by` later, as if the clock ran on between two polls.
    void holdUpAt(MonoTime at, Duration by) {
        holdUpAt_ = at;
        holdUpBy_ = by;
    }

    // Clock.
    TimeOfDay timeOfDay() const override {
        const long long hundredths = (start_ + now_.count() / 10'000'000) % (86400LL * 100);
        return TimeOfDay{
            static_cast<int>(hundredths / 360000), static_cast<int>(hundredths / 6000 % 60),
            static_cast<int>(hundredths / 100 % 60), static_cast<int>(hundredths % 100)};
    }
    MonoTime now() const override { return now_; }

    // Port.
    void draw(const Screen& screen, CursorShape cursor) override {
        presented = screen;
        presentedCursor = cursor;
        ++presentCount;
        if (recordFrames) frames.push_back({now_, screen, cursor});
    }
    bool screenHidden() const override {
        return hiddenFrom_ && now_ >= *hiddenFrom_ && now_ < *hiddenUntil_;
    }
    InputResult waitInput(std::optional<MonoTime> deadline, std::vector<Key>& keys) override {
        ++waitCount;
        // A wait ends where the screen is hidden or shown again.
        const bool hidden = screenHidden();
        if (const std::optional<MonoTime> change = nextSightChange();
            change && (!deadline || *change < *deadline)) {
            InputResult result = scriptedInput(*change, keys);
            result.sightChanged = screenHidden() != hidden;
            return result;
        }
        const InputResult result = scriptedInput(deadline, keys);
        if (holdUpAt_ && now_ >= *holdUpAt_) {
            now_ += holdUpBy_;
            holdUpAt_.reset();
        }
        return result;
    }
    // Keys typed ahead, as the bytes typed, for a command to take once.
    std::optional<std::vector<TypedBytes>> handOverKeys(std::size_t) override {
        return std::exchange(typedAhead, std::nullopt);
    }
    void discardInput() override {
        while (!script_.empty() && script_.front().at <= now_) script_.erase(script_.begin());
    }
    void bell() override { ++bells; }
    bool inputIsConsole() const override { return inputIsConsole_; }
    bool outputIsConsole() const override { return outputIsConsole_; }
    void writeRedirectedOutput(std::string_view bytes) override { redirected += bytes; }
    void restore(const Screen& screen) override {
        restored = true;
        presented = screen;
    }

    struct Frame {
        MonoTime at;
        Screen screen;
        CursorShape cursor;
    };
    // Every frame presented, when switched on.
    bool recordFrames = false;
    std::vector<Frame> frames;

    std::optional<std::vector<TypedBytes>> typedAhead;
    Screen presented;
    CursorShape presentedCursor = CursorShape::Hidden;
    int presentCount = 0;
    int waitCount = 0;
    int bells = 0;
    bool restored = false;
    bool stalled = false;
    std::string redirected;

private:
    void schedule(const Scheduled& entry) {
        script_.push_back(entry);
        std::stable_sort(script_.begin(), script_.end(),
                         [](const Scheduled& a, const Scheduled& b) { return a.at < b.at; });
    }

    // The scripted keys that have arrived by the end of a wait.
    InputResult scriptedInput(std::optional<MonoTime> deadline, std::vector<Key>& keys) {
        if (giveUpAt_ && now_ >= *giveUpAt_) {
            stalled = true;
            return InputResult{true};
        }
        if (!script_.empty() && (!deadline || script_.front().at <= std::max(*deadline, now_))) {
            now_ = std::max(now_, script_.front().at);
            InputResult result;
            while (!script_.empty() && script_.front().at <= now_) {
                if (script_.front().thrownAway)
                    result.keysThrownAway = true;
                else
                    keys.push_back(script_.front().key);
                script_.erase(script_.begin());
            }
            return result;
        }
        if (script_.empty() && endAfterScript_) return InputResult{true};
        if (!deadline) {
            stalled = true;  // a wait for a key that will never come
            return InputResult{true};
        }
        now_ = std::max(now_, *deadline);
        return {};
    }

    std::optional<MonoTime> nextSightChange() const {
        if (!hiddenFrom_) return std::nullopt;
        if (now_ < *hiddenFrom_) return hiddenFrom_;
        if (now_ < *hiddenUntil_) return hiddenUntil_;
        return std::nullopt;
    }

    long start_;
    MonoTime now_{0};
    std::optional<MonoTime> hiddenFrom_;
    std::optional<MonoTime> hiddenUntil_;
    std::vector<Scheduled> script_;
    std::optional<MonoTime> holdUpAt_;
    std::optional<MonoTime> giveUpAt_;
    Duration holdUpBy_{0};
    bool endAfterScript_ = false;
    bool inputIsConsole_ = true;
    bool outputIsConsole_ = true;
};

// The text of one row of a screen, 80 characters.
inline std::string rowText(const Screen& screen, int row) {
    std::string text;
    for (int column = 1; column <= kColumns; ++column)
        text.push_back(static_cast<char>(screen.at(row, column).code));
    return text;
}

// A row's text with trailing spaces removed.
inline std::string rowTrimmed(const Screen& screen, int row) {
    std::string text = rowText(screen, row);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

}  // namespace vorsk::testing
