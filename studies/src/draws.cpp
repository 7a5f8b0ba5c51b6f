// The counter-based generator of Monte Carlo draws (described in draws.h).
#include "studies/draws.h"

namespace studies {

uint64_t splitmix64(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

double uniformDraw(uint64_t seed, uint64_t iteration, uint32_t input, uint32_t k) {
    const uint64_t stream = splitmix64((uint64_t(input) << 16) + k);
    const uint64_t x = splitmix64(seed ^ splitmix64(iteration * 0x9E3779B97F4A7C15ull ^ stream));
    return (double(x >> 11) + 0.5) * (1.0 / 9007199254740992.0);
}

}  // namespace studies
