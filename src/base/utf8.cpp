#include "base/utf8.h"

namespace vorsk {

namespace {

struct ByteRange {
    std::uint8_t first, last;
};

constexpr ByteRange kContinuation = {0x80, 0xBF};

// After these leads a narrower second byte rules out overlong forms (E0,
// F0), surrogates (ED) and code points past U+10FFFF (F4).
ByteRange secondByteRange(std::uint8_t lead) {
    switch (lead) {
        case 0xE0: return {0xA0, 0xBF};
        case 0xED: return {0x80, 0x9F};
        case 0xF0: return {0x90, 0xBF};
        case 0xF4: return {0x80, 0x8F};
        default: return kContinuation;
    }
}

bool within(ByteRange range, std::uint8_t byte) {
    return byte >= range.first && byte <= range.last;
}

}  // namespace

std::size_t utf8SequenceLength(std::uint8_t lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

bool isUtf8Continuation(std::uint8_t byte) { return within(kContinuation, byte); }

Utf8Read readUtf8(std::string_view bytes) {
    if (bytes.empty()) return {};
    const auto byteAt = [bytes](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
    const std::uint8_t lead = byteAt(0);
    const std::size_t length = utf8SequenceLength(lead);
    if (length == 0) return {Utf8Status::Invalid, 0, 1};
    char32_t codePoint = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if (i == bytes.size()) return {Utf8Status::Incomplete, 0, i};
        const std::uint8_t byte = byteAt(i);
        if (!within(i == 1 ? secondByteRange(lead) : kContinuation, byte))
            return {Utf8Status::Invalid, 0, i};
        codePoint = (codePoint << 6) | (byte & 0x3F);
    }
    return {Utf8Status::Valid, codePoint, length};
}

}  // namespace vorsk
