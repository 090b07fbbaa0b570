#include "interpreter/dos/mirror_frames.h"

#include <algorithm>

namespace vorsk::cmd {
namespace {

constexpr std::string_view kStart = "\xA5\x5A";
constexpr std::uint8_t kEnd = 0xFF;
constexpr std::size_t kHead = 6;  // start mark, flags, keys, column, row
constexpr std::size_t kRecordHead = 3;
constexpr std::uint8_t kKeyWanted = 0x01;
// Every cell in records of one cell each: more than the helper ever sends.
constexpr std::size_t kLongestFrame = kHead + kCells * (kRecordHead + 2) + 3;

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

bool FrameDecoder::apply(std::string_view frame, TextScreen& screen) const {
    std::uint8_t sum = 0;
    for (std::size_t i = kStart.size(); i + 1 < frame.size(); ++i)
        sum = static_cast<std::uint8_t>(sum + byteAt(frame, i));
    const int column = byteAt(frame, 4);
    const int row = byteAt(frame, 5);
    if (sum != byteAt(frame, frame.size() - 1) || column >= kColumns || row >= kRows) return false;
    TextScreen next = screen;
    next.column = column;
    next.row = row;
    for (std::size_t at = kHead; byteAt(frame, at) != kEnd || byteAt(frame, at + 1) != kEnd;) {
        const std::size_t position = byteAt(frame, at) | (std::size_t{byteAt(frame, at + 1)} << 8);
        const std::size_t count = byteAt(frame, at + 2);
        if (position + count > kCells) return false;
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

FrameNews FrameDecoder::feed(std::string_view bytes, TextScreen& screen) {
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
                news.keyWanted = (byteAt(frame, 2) & kKeyWanted) != 0;
                news.keysReceived = byteAt(frame, 3);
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
