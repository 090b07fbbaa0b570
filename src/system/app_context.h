#pragma once
// What every screen and operation works with.
#include "menu/random_source.h"

namespace vorsk {

class Console;

struct AppContext {
    Console& console;
    RandomSource random{};
};

}  // namespace vorsk
