#pragma once

#include "FastTanh.h"

// e^z for a double z, rounded once to float, exactly as (float) preciseExp (z) (the correctly
// rounded double, rounded to float) for every z: the gate turns its time constants into
// coefficients this way every sample. Over [-1, 0] a short evaluation decides the float wherever
// its error bound lies inside one float's rounding interval (1 + e^z - 1 from the same estimate
// as tanh); elsewhere, and where the bound straddles two floats, the precise exp decides.
// tarnwick-tanh-check --gate compares the two over every time constant the gate can ask for.
// StageLanes::exp does the same in vector lanes.
namespace FastMath
{
// The error bound of 1 + m, m the estimate of e^z - 1, over [-1, 0]: m's own error (the
// polynomial's, at most 2^-43.5 of it, and its roundings) stays below |m| 2^-43, the sum's
// rounding below 2^-53 of the sum, and the precise exp lies within 2^-53 of e^z; the bound
// is |m| 2^-42 + 2^-51 of the sum. Near z = 0, where the gate's time constants put it, the bound
// shrinks with m, so the precise exp is rarely asked.
template <typename Real>
inline __attribute__ ((always_inline)) Real expErrorBound (Real m, Real sum) noexcept
{
    return sum * 0x1p-51 - m * 0x1p-42;
}

inline float roundedExp (double z) noexcept { return (float) preciseExp (z); }

// The float the estimate decides; false where it cannot (outside [-1, 0], NaN, or the bound
// straddles two floats).
inline bool expFromEstimate (double z, float& result) noexcept
{
    if (!(z >= -1.0 && z <= 0.0))
        return false;

    const auto m = expm1OfNonPositiveWith (z, [] (double shifted) { return powerOfTwo (shifted); });
    const auto estimate = 1.0 + m;
    const auto bound = expErrorBound (m, estimate);
    result = (float) (estimate - bound);
    return result == (float) (estimate + bound);
}

inline float exp (double z) noexcept
{
    float result;
    return __builtin_expect (expFromEstimate (z, result), 1) ? result : roundedExp (z);
}
} // namespace FastMath
