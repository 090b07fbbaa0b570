#pragma once
// What every screen and operation works with.
namespace vorsk {

class Console;

struct AppContext {
    Console& console;
};

}  // namespace vorsk
