#pragma once
// The one seedable random generator that every random choice draws from.
#include <cstdint>
#include <random>

namespace platform {

class Random {
  public:
    explicit Random(uint32_t seed = 5489u) : engine_(seed) {}

    void seed(uint32_t seed) { engine_.seed(seed); }
    // Uniform integer in [lo, hi], both inclusive; gives lo when hi <= lo.
    int range(int lo, int hi);
    // Uniform double in [0, 1).
    double unit();
    // Raw 32-bit draw.
    uint32_t next() { return static_cast<uint32_t>(engine_()); }

  private:
    std::mt19937 engine_;
};

}  // namespace platform
