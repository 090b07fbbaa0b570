#pragma once

namespace vorsk {

struct AppContext;

// Shows captions at random places until a key is pressed; takes that key.
void runScreenSaver(AppContext& app);

}  // namespace vorsk
