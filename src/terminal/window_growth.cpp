#include "terminal/window_growth.h"

#include <algorithm>

namespace vorsk {

namespace {
constexpr WindowSize kScreenSize{25, 80};

// CSI 8 ; rows ; columns t
std::string resizeRequest(WindowSize size) {
    return "\x1b[8;" + std::to_string(size.rows) + ";" + std::to_string(size.columns) + "t";
}
}  // namespace

std::string WindowGrowth::askFor(WindowSize size) {
    if (asked_ || size.rows <= 0 || size.columns <= 0) return {};
    if (size.rows >= kScreenSize.rows && size.columns >= kScreenSize.columns) return {};
    asked_ = true;
    if (!start_) start_ = size;
    wanted_ = {std::max(size.rows, kScreenSize.rows), std::max(size.columns, kScreenSize.columns)};
    return resizeRequest(wanted_);
}

void WindowGrowth::sizeSeen(WindowSize size) {
    if (!start_ && size.rows > 0 && size.columns > 0) start_ = size;
    if (asked_) grown_ = size == wanted_;
}

// A window that started large enough and was grown back after a shrink is
// the size it started with: there is nothing to shrink back.
std::string WindowGrowth::shrinkBack() const {
    if (!grown_ || !start_ || *start_ == wanted_) return {};
    return resizeRequest(*start_);
}

void WindowGrowth::sizeRestored() {
    if (!grown_) return;
    asked_ = false;
    grown_ = false;
}

}  // namespace vorsk
