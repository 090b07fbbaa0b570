#pragma once
// Typed text written out for comparing in tests: codes as bytes, a
// character the code page lacks as <U+XXXX>, and <Unkept>.
#include <cstdio>
#include <string>

#include "base/typed_text.h"

namespace vorsk::testing {

inline std::string shown(TypedTextView text) {
    std::string out;
    for (char32_t c : text) {
        if (isCodePageCode(c)) {
            out.push_back(static_cast<char>(c));
        } else if (c == kUnkept) {
            out += "<Unkept>";
        } else {
            char name[16];
            std::snprintf(name, sizeof name, "<U+%04X>", static_cast<unsigned>(beyondCodePoint(c)));
            out += name;
        }
    }
    return out;
}

}  // namespace vorsk::testing
