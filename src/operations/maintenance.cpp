#include "operations/maintenance.h"

namespace vorsk {

// Not built yet: each leads straight back to the option screen.
void uninstall(AppContext&) {}
void reindex(AppContext&) {}
void resetQuest(AppContext&) {}

}  // namespace vorsk
