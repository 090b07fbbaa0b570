// Random terminal input, fed in random pieces while answers are awaited:
// the pieces must not change what is passed on as typed, what is read as
// answers, or what is still held; and nothing may come out that did not go in.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/terminal_replies.h"

namespace {

using vorsk::TerminalReply;

void check(bool condition) {
    if (!condition) std::abort();
}

struct Outcome {
    std::string passedOn;
    std::vector<TerminalReply> replies;
    std::string held;
};

bool sameReplies(const std::vector<TerminalReply>& a, const std::vector<TerminalReply>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].kind != b[i].kind || a[i].known != b[i].known || a[i].name != b[i].name ||
            a[i].value != b[i].value)
            return false;
    return true;
}

// Fed in pieces of 1 to 9 bytes, sized from `seed`.
Outcome recognise(std::string_view bytes, std::uint32_t seed, bool inPieces) {
    vorsk::ReplyRecogniser recogniser;
    Outcome out;
    while (!bytes.empty()) {
        seed = seed * 1664525u + 1013904223u;
        const std::size_t size =
            inPieces ? std::min<std::size_t>(bytes.size(), 1 + (seed >> 16) % 9) : bytes.size();
        recogniser.feed(bytes.substr(0, size), out.passedOn, out.replies);
        bytes.remove_prefix(size);
    }
    const bool holding = recogniser.holding();
    out.held = recogniser.release();
    check(holding == !out.held.empty());
    check(!recogniser.holding());
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const Outcome whole = recognise(bytes, data[0], false);
    // Only answers are taken out; what is held is the input's end.
    check(whole.passedOn.size() + whole.held.size() <= bytes.size());
    check(bytes.substr(bytes.size() - whole.held.size()) == whole.held);
    const Outcome pieces = recognise(bytes, data[0], true);
    check(pieces.passedOn == whole.passedOn);
    check(sameReplies(pieces.replies, whole.replies));
    check(pieces.held == whole.held);
    return 0;
}
