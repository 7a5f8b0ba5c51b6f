// Reproducible random numbers for Monte Carlo.
//
// Every number is a function of (seed, iteration, input, k) alone:
//   x = splitmix64(seed ^ splitmix64(iteration * 0x9E3779B97F4A7C15
//                                    ^ splitmix64((input << 16) + k)))
// taken as the uniform u = ((x >> 11) + 0.5) / 2^53, in (0, 1). splitmix64
// is the 64-bit finaliser of the SplitMix generator (add 0x9E3779B97F4A7C15,
// then xor-shift-multiply by 0xBF58476D1CE4E5B9 and 0x94D049BB133111EB).
// The distributions turn u into a value by their inverse distribution
// functions, written in distributions.cpp, so a seed gives the same numbers
// on every platform, for any number of workers and any shard.
#ifndef STUDIES_DRAWS_H
#define STUDIES_DRAWS_H

#include <cstdint>

namespace studies {

uint64_t splitmix64(uint64_t x);

// The k-th uniform of `input` in `iteration`, in (0, 1).
double uniformDraw(uint64_t seed, uint64_t iteration, uint32_t input, uint32_t k = 0);

}  // namespace studies

#endif
