// The solver behind @IRR, apart from the handler so that its steps can be
// watched: the Newton iteration from the guess, and the rate it falls back
// on.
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

// The rate of return of the flows: found only for a rate above -100 %, and
// never for flows whose signs do not change. It is the Newton iteration's
// answer when that lies above -100 %; otherwise the root nearest the guess
// among those a grid of rates brackets. Either is refined to the last
// digits. The arguments are those of irrNewton.
QUIRE_API IrrSolution irrRate(const double *v, int count, double guess, double *b, double *c);

}  // namespace finance

#endif
