#include "core/random_source.h"

#include <bit>

namespace vorsk {

namespace {
constexpr std::uint32_t kMultiplier = 16598013;
constexpr std::uint32_t kIncrement = 12820163;
constexpr std::uint32_t kStateMask = 0xFFFFFF;  // 24 bits
constexpr float kStateRange = 16777216.0f;      // 2^24
constexpr std::uint32_t kKeptLowBits = 0xFF;
constexpr int kSeedShift = 8;
}  // namespace

// Unsigned arithmetic wraps modulo 2^32, a multiple of 2^24, so masking after
// the wrap gives the same state as the exact product would.
float RandomSource::nextRandom() {
    randomState = (randomState * kMultiplier + kIncrement) & kStateMask;
    return static_cast<float>(randomState) / kStateRange;  // exact: 24 bits fit a float
}

// The two high 16-bit words of the widened reading, combined; the low byte
// of the old state survives, so equal readings can still seed differently.
void RandomSource::seedRandom(float clockReading) {
    const auto bits = std::bit_cast<std::uint64_t>(static_cast<double>(clockReading));
    const auto top = static_cast<std::uint32_t>(bits >> 48) & 0xFFFF;
    const auto next = static_cast<std::uint32_t>(bits >> 32) & 0xFFFF;
    randomState = ((top ^ next) << kSeedShift) | (randomState & kKeptLowBits);
}

}  // namespace vorsk
