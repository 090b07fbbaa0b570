#include "menu/screen_saver.h"

namespace vorsk {

// The captions arrive with the saver itself; until then the idle limit
// leads straight back to the option screen.
void runScreenSaver(AppContext&) {}

}  // namespace vorsk
