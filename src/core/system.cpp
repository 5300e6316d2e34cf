#include "core/system.h"

namespace pexmoor {

Real gravityFactorOf(UnitSystem units) { return units == kEnglish ? 386.0 : 1.0; }

Real storedMass(Real typed, UnitSystem units)
{
    // lbm over 386 in/sec^2 gives lbf sec^2/in.
    if (units == kEnglish) return typed / gravityFactorOf(units);
    return typed;
}

Real storedAmplitude(Real typed, UnitSystem units) { return typed * gravityFactorOf(units); }

void chainMatrices(const Chain& chain, Matrix2& M, Matrix2& K)
{
    M.v[0][0] = chain.m1;
    M.v[0][1] = M.v[1][0] = 0.0;
    M.v[1][1] = chain.m2;
    // Spring k2 joins the masses, so it acts on both; k1 holds mass 1 alone.
    K.v[0][0] = chain.k1 + chain.k2;
    K.v[0][1] = K.v[1][0] = -chain.k2;
    K.v[1][1] = chain.k2;
}

}  // namespace pexmoor
