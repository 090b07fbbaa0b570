#include "base/message.h"

namespace vorsk {

namespace {
constexpr std::string_view kSlot = "{}";
}  // namespace

std::string message(std::string_view text, std::initializer_list<std::string_view> parts) {
    std::string out;
    const std::string_view* part = parts.begin();
    for (;;) {
        const std::size_t slot = text.find(kSlot);
        if (slot == std::string_view::npos || part == parts.end()) break;
        out += text.substr(0, slot);
        out += *part++;
        text.remove_prefix(slot + kSlot.size());
    }
    out += text;
    return out;
}

}  // namespace vorsk
