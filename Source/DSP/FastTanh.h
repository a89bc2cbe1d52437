#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

// tanh of a float, evaluated in double and rounded once to float. Against tanh computed in long
// double and rounded, it is exact in all but about one of twenty million arguments (the C
// library's tanhf is one unit in the last place off in about one in eight), and it runs in a
// short dependency chain without calls: the circuit models evaluate it in long serial chains.
namespace FastMath
{
// e^z for z in [-20, 0]: z = k ln 2 + r with |r| <= ln 2 / 2, e^r by its Taylor series to the
// eleventh power (remainder below 3e-15), then 2^k put in by scale (p, k). Real is double or a
// vector of doubles; both take exactly the same steps, so they give the same bits.
template <typename Real, typename ScaleByPowerOfTwo>
inline __attribute__ ((always_inline)) Real expOfNonPositiveWith (Real z, ScaleByPowerOfTwo scale) noexcept
{
    constexpr double log2e = 1.4426950408889634;
    constexpr double ln2High = 0.6931471805599453;
    constexpr double ln2Low = 2.3190468138462996e-17;
    constexpr double roundingShift = 6755399441055744.0; // 1.5 * 2^52: adding it rounds to an integer

    const Real k = (z * log2e + roundingShift) - roundingShift;
    const Real r = (z - k * ln2High) - k * ln2Low;

    const Real r2 = r * r;
    const Real r4 = r2 * r2;
    const Real r8 = r4 * r4;
    const Real p01 = 1.0 + r;
    const Real p23 = 0.5 + r * (1.0 / 6.0);
    const Real p45 = 1.0 / 24.0 + r * (1.0 / 120.0);
    const Real p67 = 1.0 / 720.0 + r * (1.0 / 5040.0);
    const Real p89 = 1.0 / 40320.0 + r * (1.0 / 362880.0);
    const Real pab = 1.0 / 3628800.0 + r * (1.0 / 39916800.0);
    const Real p = (p01 + r2 * p23) + r4 * (p45 + r2 * p67) + r8 * (p89 + r2 * pab);
    return scale (p, k);
}

inline double expOfNonPositive (double z) noexcept
{
    return expOfNonPositiveWith (z,
                                 [] (double p, double k)
                                 {
                                     const auto bits = (std::uint64_t) ((std::int64_t) k + 1023) << 52;
                                     double powerOfTwo;
                                     std::memcpy (&powerOfTwo, &bits, sizeof (powerOfTwo));
                                     return p * powerOfTwo;
                                 });
}

// Both branches are computed and one is selected, so that the chains of stages that evaluate
// this never wait on a mispredicted jump. From 9.5 on, tanh rounds to 1 like the clamped value;
// a NaN is clamped too, so no integer conversion inside ever sees one.
inline float tanh (float x) noexcept
{
    const auto a = std::fabs ((double) x);
    const auto e = expOfNonPositive (-2.0 * (a < 9.5 ? a : 9.5));
    const auto large = (1.0 - e) / (1.0 + e);
    const auto small = a - a * a * a * (1.0 / 3.0);
    return (float) std::copysign (a < 1.0e-4 ? small : large, (double) x);
}
} // namespace FastMath
