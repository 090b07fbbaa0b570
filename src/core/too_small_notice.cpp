#include "core/too_small_notice.h"

#include <algorithm>

namespace vorsk {

std::vector<std::string> tooSmallNoticeLines(int rows, int columns) {
    return {std::string(kTooSmallNotice),
            "This window has " + std::to_string(columns) + " columns by " + std::to_string(rows) +
                " rows.",
            std::string(kTooSmallHint)};
}

KeysUnderNotice refuseKeysUnderNotice(std::vector<Key>& keys, std::size_t from,
                                      InputResult& result) {
    if (keys.size() <= from) return KeysUnderNotice::None;
    const bool leave =
        std::any_of(keys.begin() + static_cast<std::ptrdiff_t>(from), keys.end(), leavesTheNotice);
    keys.resize(from);
    if (leave) {
        result.leave = true;
        return KeysUnderNotice::Leave;
    }
    result.keysThrownAway = true;
    return KeysUnderNotice::ThrownAway;
}

}  // namespace vorsk
