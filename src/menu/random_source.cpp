#include "menu/random_source.h"

namespace vorsk {

// Filled in with the screen saver.
float RandomSource::nextRandom() { return 0.0f; }
void RandomSource::seedRandom(float) {}

}  // namespace vorsk
