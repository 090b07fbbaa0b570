#pragma once
#include <cstdint>

namespace vorsk {

// The saver's random source: 24 bits of state that live for the whole run.
struct RandomSource {
    std::uint32_t randomState = 327680;

    // Advances the state; a value in [0, 1).
    float nextRandom();
    // Replaces bits 8-23 of the state from a clock reading.
    void seedRandom(float clockReading);
};

}  // namespace vorsk
