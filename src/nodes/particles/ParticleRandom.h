#pragma once
// ParticleRandom: the linear congruential generator of the particle system. Each draw moves the
// state by s * 214013 + 2531011 in wrapping 32-bit arithmetic and yields bits 16 to 30 scaled to
// 0..1, so that a seed always gives the same sequence on every platform.

#include <cstdint>

class ParticleRandom {
public:
    ParticleRandom() = default;
    explicit ParticleRandom(int32_t seed) : state(uint32_t(seed)) { }

    // The next number from 0 to 1 (both included).
    float Next()
    {
        state = state * 214013u + 2531011u;
        return float((state >> 16) & 0x7FFF) / 32767.0f;
    }

    int32_t Seed() const { return int32_t(state); }
    void SetSeed(int32_t seed) { state = uint32_t(seed); }

private:
    uint32_t state = 0;
};
