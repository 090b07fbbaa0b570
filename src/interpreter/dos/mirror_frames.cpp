#include "interpreter/dos/mirror_frames.h"

#include <algorithm>

namespace vorsk::cmd {
namespace {

constexpr std::string_view kStart = "\xA5\x5A";
constexpr std::uint8_t kEnd = 0xFF;
// Start mark, flags, keys waiting, column, row, mode, columns, rows, the
// cursor's first and last line.
constexpr std::size_t kHead = 11;
constexpr std::size_t kRecordHead = 3;
constexpr std::uint8_t kLast = 0x01;
constexpr std::uint8_t kBrightBackground = 0x02;
constexpr std::uint8_t kGraphics = 0x04;
constexpr std::uint8_t kHighestMode = 0x7F;
// Every cell in records of one cell each: more than the helper ever sends.
constexpr std::size_t kLongestFrame = kHead + kDosMostCells * (kRecordHead + 2) + 3;

// The text pages the BIOS modes make: 40 or 80 columns by 25, 43 or 50 rows.
bool textPage(int columns, int rows) {
    return (columns == 40 || columns == kDosMostColumns) &&
           (rows == kRows || rows == 43 || rows == kDosMostRows);
}

std::uint8_t byteAt(std::string_view text, std::size_t at) {
    return static_cast<std::uint8_t>(text[at]);
}

}  // namespace

// Walks the records: Complete with the frame's length once its sum byte is
// in, Broken when it cannot be a frame.
FrameDecoder::Parse FrameDecoder::parse(std::size_t& length) const {
    std::size_t at = kHead;
    for (;;) {
        if (at + 2 > pending_.size()) return Parse::Incomplete;
        if (byteAt(pending_, at) == kEnd && byteAt(pending_, at + 1) == kEnd) break;
        if (at + kRecordHead > pending_.size()) return Parse::Incomplete;
        at += kRecordHead + std::size_t{byteAt(pending_, at + 2)} * 2;
        if (at + 3 > kLongestFrame) return Parse::Broken;
    }
    length = at + 3;
    return length <= pending_.size() ? Parse::Complete : Parse::Incomplete;
}

bool FrameDecoder::apply(std::string_view frame, DosScreen& screen) {
    std::uint8_t sum = 0;
    for (std::size_t i = kStart.size(); i + 1 < frame.size(); ++i)
        sum = static_cast<std::uint8_t>(sum + byteAt(frame, i));
    if (sum != byteAt(frame, frame.size() - 1)) return false;
    DosScreen next = screen;
    const std::uint8_t flags = byteAt(frame, 2);
    next.column = byteAt(frame, 4);
    next.row = byteAt(frame, 5);
    next.mode = byteAt(frame, 6);
    next.graphics = (flags & kGraphics) != 0;
    next.brightBackground = (flags & kBrightBackground) != 0;
    next.cursorTop = byteAt(frame, 9);
    next.cursorBottom = byteAt(frame, 10);
    if (next.mode > kHighestMode) return false;
    std::size_t cells = 0;
    if (!next.graphics) {
        next.columns = byteAt(frame, 7);
        next.rows = byteAt(frame, 8);
        if (!textPage(next.columns, next.rows)) return false;
        cells = static_cast<std::size_t>(next.columns) * static_cast<std::size_t>(next.rows);
    }
    for (std::size_t at = kHead; byteAt(frame, at) != kEnd || byteAt(frame, at + 1) != kEnd;) {
        const std::size_t position = byteAt(frame, at) | (std::size_t{byteAt(frame, at + 1)} << 8);
        const std::size_t count = byteAt(frame, at + 2);
        if (position + count > cells) return false;
        at += kRecordHead;
        for (std::size_t cell = 0; cell < count; ++cell, at += 2)
            next.cells[position + cell] = {byteAt(frame, at), byteAt(frame, at + 1)};
    }
    screen = next;
    return true;
}

// Drops the start mark in front and looks for the next one.
void FrameDecoder::resynchronise() {
    pending_.erase(0, 1);
    dropToStart();
}

// Drops what comes before the first start mark; a lone A5 at the end may
// begin the next one.
void FrameDecoder::dropToStart() {
    const std::size_t start = pending_.find(kStart);
    if (start != std::string::npos) {
        pending_.erase(0, start);
        return;
    }
    const bool keepLast = pending_.ends_with(kStart[0]);
    pending_.erase(0, pending_.size() - (keepLast ? 1 : 0));
}

FrameNews FrameDecoder::feed(std::string_view bytes, DosScreen& screen) {
    FrameNews news;
    while (!bytes.empty()) {
        const std::size_t room = kLongestFrame - pending_.size();
        const std::size_t taken = std::min(room, bytes.size());
        pending_.append(bytes.substr(0, taken));
        bytes.remove_prefix(taken);
        for (;;) {
            dropToStart();
            if (pending_.size() < kHead) break;
            std::size_t length = 0;
            const Parse result = parse(length);
            if (result == Parse::Incomplete) break;
            const std::string_view frame(pending_.data(), length);
            if (result == Parse::Complete && apply(frame, screen)) {
                ++news.frames;
                news.keysWaiting = byteAt(frame, 3);
                news.last = news.last || (byteAt(frame, 2) & kLast) != 0;
                pending_.erase(0, length);
            } else {
                ++news.damaged;
                resynchronise();
            }
        }
    }
    return news;
}

}  // namespace vorsk::cmd
