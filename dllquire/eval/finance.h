// The Newton iteration behind @IRR, apart from the handler so that its
// iteration count can be watched.
#ifndef QUIRE_EVAL_FINANCE_H
#define QUIRE_EVAL_FINANCE_H

#include "CQuire.h"

namespace finance {

constexpr int kIrrIterations = 20;

struct IrrSolution {
    bool found;      // false: the derivative vanished, or no convergence in time
    double rate;     // when found
    int iterations;  // iterations run, the failing one included
};

// Solves sum v[i] x^i = 0 for the discount factor x = 1 / (1 + rate),
// starting from `guess` (-1 starts from -1.1). v[0] is at time 0. `count`
// is at least 2; b and c are work arrays of count + 1 doubles each.
QUIRE_API IrrSolution irrNewton(const double *v, int count, double guess, double *b, double *c);

}  // namespace finance

#endif
