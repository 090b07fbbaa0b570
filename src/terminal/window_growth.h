#pragma once
// Asking a window smaller than the 80x25 screen to grow, once, and to go
// back to the size it had when the program started when the program gives
// the terminal back: never to a size it had only for a while in between. A
// window that is no longer the size it was asked to become was resized by
// hand since: it is left as it is.
#include <optional>
#include <string>

namespace vorsk {

struct WindowSize {
    int rows = 0;
    int columns = 0;
    friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

class WindowGrowth {
public:
    // The request for a window of `size`: empty when it is large enough or
    // was asked before.
    std::string askFor(WindowSize size);
    // The size the window has now, as the terminal reports it.
    void sizeSeen(WindowSize size);
    // The bytes that ask a grown window back to the size it had.
    std::string shrinkBack() const;
    // The window went back to its size (a stop): the next take asks again.
    void sizeRestored();

private:
    bool asked_ = false;
    bool grown_ = false;
    std::optional<WindowSize> start_;  // the first size known
    WindowSize wanted_;
};

}  // namespace vorsk
