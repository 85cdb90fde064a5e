#pragma once
// The engine's random source: one seedable generator per runtime, so runs repeat under a fixed seed.
#include <cstdint>
#include <random>

namespace engine {

class RandomSource {
public:
    explicit RandomSource(uint64_t seed = 0x6b656c6fULL) : gen_(seed) {}
    void Seed(uint64_t seed) { gen_.seed(seed); }
    // [min, maxExclusive); gives min when the range is empty.
    int Range(int min, int maxExclusive);
    // [min, max], both ends included.
    float Range(float min, float max);
    float Value() { return Range(0.0f, 1.0f); }

private:
    std::mt19937_64 gen_;
};

namespace Random {
// The current runtime's source (a process-wide one when no runtime is running).
RandomSource& Source();
inline int Range(int min, int maxExclusive) {
    return Source().Range(min, maxExclusive);
}
inline float Range(float min, float max) {
    return Source().Range(min, max);
}
inline float Value() {
    return Source().Value();
}
inline void Seed(uint64_t seed) {
    Source().Seed(seed);
}
} // namespace Random

} // namespace engine
