#pragma once

#include "PreciseMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

// tanh of a float, exactly as the faithful model takes it: the double tanh correctly rounded, then
// rounded once to float, for every float argument, on every platform whatever its C library. A
// short evaluation in double decides the float for all but 1564 of the 2^32 float arguments;
// where its error bound straddles the boundary between two floats, a precise evaluation in
// double-double arithmetic decides (Ziv's strategy; PreciseMath.h). tarnwick-tanh-check compares
// the fast tanh with the C library's over every float, and the tests compare the precise one
// with MPFR on every undecided argument.
namespace FastMath
{
// 1.5 * 2^52: a double below 2^51 in magnitude added to it is rounded to an integer k, and the
// sum's bits end in k (two's complement, in the low 52 bits).
constexpr double roundingShift = 6755399441055744.0;

// The bits of 2^k from the bits of k + roundingShift, for k in -1022..1023: k shifted into the
// exponent field (the shift drops the sum's own exponent and leading bit), plus the bias; for
// one word of bits or a vector of them.
constexpr std::uint64_t exponentBias = (std::uint64_t) 1023 << 52;

template <typename Bits>
constexpr Bits powerOfTwoBits (Bits shiftedBits) noexcept
{
    return (shiftedBits << 52) + exponentBias;
}

// The polynomial's coefficients of r^2 to r^9 (that of r is 1).
constexpr double expm1Coefficients[] = { 0x1.fffffffff7c0bp-2,  0x1.555555556717dp-3,  0x1.55555573206dep-5,  0x1.111110e1588d2p-7,
                                         0x1.6c164fd7937e6p-10, 0x1.a01a7ce2cc032p-13, 0x1.a1583c997f145p-16, 0x1.71e98e80dbf59p-19 };

// e^z - 1 for z in [-20, 0]: z = k ln 2 + r with |r| <= ln 2 / 2, e^r - 1 by a polynomial of
// degree 9 fitted to it over that interval (relative error at most 7.94e-14, 2^-43.5, checked
// against a high-precision e^r - 1 on 40001 points), then 2^k (e^r - 1) + (2^k - 1), so that no
// cancellation loses digits near zero. k is rounded by adding 1.5 * 2^52, which leaves it in
// the low bits of the sum; powerOfTwo makes 2^k from that sum's bits. Real is double or a
// vector of doubles; both take exactly the same steps, so they give the same bits.
template <typename Real, typename PowerOfTwo>
inline __attribute__ ((always_inline)) Real expm1OfNonPositiveWith (Real z, PowerOfTwo powerOfTwo) noexcept
{
    constexpr double log2e = 1.4426950408889634;
    constexpr double ln2High = 0.6931471805599453;
    constexpr double ln2Low = 2.3190468138462996e-17;

    const Real shifted = z * log2e + roundingShift;
    const Real k = shifted - roundingShift;
    const Real r = (z - k * ln2High) - k * ln2Low;

    const Real r2 = r * r;
    const Real r4 = r2 * r2;
    constexpr const auto& c = expm1Coefficients;
    const Real p23 = c[0] + r * c[1];
    const Real p45 = c[2] + r * c[3];
    const Real p67 = c[4] + r * c[5];
    const Real p89 = c[6] + r * c[7];
    const Real q = r + r2 * ((p23 + r2 * p45) + r4 * (p67 + r2 * p89));
    const Real scale = powerOfTwo (shifted);
    return scale * q + (scale - 1.0);
}

// The relative error bound of tanhEstimate: the polynomial's error, scaled by at most 1.17 on
// the way to tanh (where k = 0 and |r| is largest; for larger |z| it is scaled down by 2^k), and
// the roundings stay below 9.6e-14; the bound is 2.3e-13. A float is decided when the whole
// interval around the estimate rounds to it; the correctly rounded double tanh lies inside that
// interval too.
constexpr double tanhErrorBound = 0x1p-42;

// Beyond this the float tanh is 1 (tanh (9.5) is 1 - 1.1e-8, nearer 1 than the float below 1).
constexpr double tanhSaturation = 9.5;

// tanh (a) for a >= 0 and not NaN, in double, to within tanhErrorBound.
template <typename Real, typename PowerOfTwo>
inline __attribute__ ((always_inline)) Real tanhEstimateWith (Real clampedMagnitude, PowerOfTwo powerOfTwo) noexcept
{
    const Real m = expm1OfNonPositiveWith (-2.0 * clampedMagnitude, powerOfTwo);
    return -m / (2.0 + m);
}

inline double powerOfTwo (double shifted) noexcept
{
    std::uint64_t bits;
    std::memcpy (&bits, &shifted, sizeof (bits));
    bits = powerOfTwoBits (bits);
    double result;
    std::memcpy (&result, &bits, sizeof (result));
    return result;
}

// The correctly rounded double tanh, rounded once to float: the definition, and the fallback of
// the fast one (slow: for the arguments the estimate leaves undecided and for checking).
inline float roundedTanh (float x) noexcept { return (float) preciseTanh (x); }

// This machine's C library's double tanh, rounded once to float (for comparing with it only).
inline float libraryTanh (float x) noexcept { return (float) std::tanh ((double) x); }

// The float that the estimate decides, with the sign of x; false where the error bound
// straddles the boundary between two floats, and for a NaN. Both branches of the clamp are
// computed and one is selected, so that the chains of stages that evaluate this never wait on a
// mispredicted jump.
inline bool tanhFromEstimate (float x, float& result) noexcept
{
    const auto a = std::fabs ((double) x);
    const auto estimate = tanhEstimateWith (a < tanhSaturation ? a : tanhSaturation, [] (double shifted) { return powerOfTwo (shifted); });
    const auto bound = estimate * tanhErrorBound;
    const auto low = (float) (estimate - bound);
    result = std::copysign (low, x);
    return low == (float) (estimate + bound) && a == a;
}

inline float tanh (float x) noexcept
{
    float result;
    return __builtin_expect (tanhFromEstimate (x, result), 1) ? result : roundedTanh (x);
}
} // namespace FastMath
