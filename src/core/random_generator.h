#pragma once
// The rotation's pseudo-random generator: a 32-bit linear congruential
// generator, so that a given seed always yields the same draws.
#include <cstdint>

namespace wallturn::core {

class RandomGenerator {
public:
    void Seed(std::uint32_t seed) { state_ = seed; }
    std::uint32_t State() const { return state_; }

    // A number from 0 to range - 1 (range >= 1): the state advances to
    // state * 134775813 + 1 (mod 2^32), and the draw is the upper 32 bits of
    // the 64-bit product state * range.
    std::uint32_t Draw(std::uint32_t range)
    {
        state_ = state_ * 134775813u + 1u;
        return static_cast<std::uint32_t>((static_cast<std::uint64_t>(state_) * range) >> 32);
    }

private:
    std::uint32_t state_ = 0;
};

} // namespace wallturn::core
