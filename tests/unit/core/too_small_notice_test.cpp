#include "core/too_small_notice.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorsk {
namespace {

// Keys typed under the notice never reach the program: a leaving key
// anywhere among them leaves, any others are thrown away; keys that came
// before are kept.
TEST(TooSmallNotice, KeysTypedUnderItAreRefused) {
    const Key kept = Key::character('k');
    struct Case {
        const char* name;
        std::vector<Key> typed;
        KeysUnderNotice expected;
    };
    const Case cases[] = {
        {"nothing typed", {}, KeysUnderNotice::None},
        {"an ordinary key", {Key::character('x')}, KeysUnderNotice::ThrownAway},
        {"Enter and F1",
         {Key::character(13), Key::extendedKey(scan::F1)},
         KeysUnderNotice::ThrownAway},
        {"q after others", {Key::character('x'), Key::character('q')}, KeysUnderNotice::Leave},
        {"Esc first", {Key::character(27), Key::character('x')}, KeysUnderNotice::Leave},
        {"Ctrl+C", {Key::character(3)}, KeysUnderNotice::Leave},
        {"Ctrl+Break", {Key::extendedKey(scan::CtrlBreak)}, KeysUnderNotice::Leave},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Key> keys{kept};
        keys.insert(keys.end(), c.typed.begin(), c.typed.end());
        InputResult result;
        EXPECT_EQ(refuseKeysUnderNotice(keys, 1, result), c.expected);
        EXPECT_EQ(keys, std::vector<Key>{kept});
        EXPECT_EQ(result.leave, c.expected == KeysUnderNotice::Leave);
        EXPECT_EQ(result.keysThrownAway, c.expected == KeysUnderNotice::ThrownAway);
        EXPECT_FALSE(result.endOfInput);
    }
}

}  // namespace
}  // namespace vorsk
