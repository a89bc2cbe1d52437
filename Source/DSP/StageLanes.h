#pragma once

#include "FastExp.h"
#include "FastTanh.h"
#include "LaneTypes.h"

// The tanh-shaped one-pole stages of a circuit chain side by side in the lanes of one vector, so
// that the stages of one pipeline time step (each working on its own sample) are computed
// together; and the exponential of the gate's coefficients, a stretch of samples at a time.
// Every lane does exactly the scalar stage's arithmetic, operation for operation, so the results
// are the same bit for bit; only the layout differs.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

template <int N>
struct StageLanes
{
    using Floats = typename LaneTypes<N>::Floats;
    using Ints = typename LaneTypes<N>::Ints;
    using Doubles = typename LaneTypes<N>::Doubles;
    using Longs = typename LaneTypes<N>::Longs;
    using Bits = typename LaneTypes<N>::Bits;

#define TARNWICK_LANES_INLINE static inline __attribute__ ((always_inline))

    // yes where the mask's lane is set (all ones), else no: a blend, never a jump.
    TARNWICK_LANES_INLINE Doubles select (Longs mask, Doubles yes, Doubles no) noexcept { return mask != 0 ? yes : no; }

    TARNWICK_LANES_INLINE Floats select (Ints mask, Floats yes, Floats no) noexcept { return mask != 0 ? yes : no; }

    // FastMath::tanh in every lane, with the same steps: the correctly rounded double tanh rounded
    // once to float, from the estimate wherever its error bound decides the float.
    TARNWICK_LANES_INLINE Floats tanh (Floats x) noexcept
    {
        const auto wide = __builtin_convertvector(x, Doubles);
        const auto a = (Doubles) ((Longs) wide & 0x7fffffffffffffffLL);
        const auto estimate =
            FastMath::tanhEstimateWith (select (a < FastMath::tanhSaturation, a, Doubles {} + FastMath::tanhSaturation), powerOfTwo);
        const auto bound = estimate * FastMath::tanhErrorBound;
        const auto low = __builtin_convertvector(estimate - bound, Floats);
        const auto high = __builtin_convertvector(estimate + bound, Floats);
        const auto signs = (Ints) x & (std::int32_t) 0x80000000u;
        auto result = (Floats) ((Ints) low | signs);
        // Compared as bits (both bounds are positive floats), and NaN found by its bits: the
        // compiler keeps integer comparisons in vectors.
        const auto magnitudeBits = (Ints) x & 0x7fffffff;
        const auto undecided = ((Ints) low != (Ints) high) | (magnitudeBits > 0x7f800000);

        if (__builtin_expect (anyLane (undecided), 0))
            for (int lane = 0; lane < N; ++lane)
                if (undecided[lane])
                    result[lane] = FastMath::roundedTanh (x[lane]);

        return result;
    }

    // FastMath::exp in every lane, with the same steps: the precise exp rounded once to float,
    // from the estimate wherever its error bound decides the float.
    TARNWICK_LANES_INLINE Floats exp (Doubles z) noexcept
    {
        const auto inRangeWide = (z >= -1.0) & (z <= 0.0); // false for NaN
        const auto inRange = __builtin_convertvector(inRangeWide, Ints);
        const auto m = FastMath::expm1OfNonPositiveWith (inRangeWide != 0 ? z : Doubles {}, powerOfTwo);
        const auto estimate = 1.0 + m;
        const auto bound = FastMath::expErrorBound (m, estimate);
        auto result = __builtin_convertvector(estimate - bound, Floats);
        const auto undecided = ((Ints) result != (Ints) __builtin_convertvector(estimate + bound, Floats)) | (inRange == 0);

        if (__builtin_expect (anyLane (undecided), 0))
            for (int lane = 0; lane < N; ++lane)
                if (undecided[lane])
                    result[lane] = FastMath::roundedExp (z[lane]);

        return result;
    }

    // 2^k from the bits of k + FastMath::roundingShift, lane by lane (FastMath::powerOfTwo).
    static constexpr auto powerOfTwo = [](Doubles shifted) __attribute__ ((always_inline))
    {
        return (Doubles) FastMath::powerOfTwoBits ((Bits) shifted);
    };

    TARNWICK_LANES_INLINE bool anyLane (Ints mask) noexcept
    {
        auto folded = mask;
        for (int lane = 1; lane < N; ++lane)
            folded[0] |= mask[lane];
        return folded[0] != 0;
    }

    // The scalar stage's lowpass in every lane: tanh at the input and in the feedback loop,
    // linearised around a first estimate. Lanes where active is false keep their state.
    TARNWICK_LANES_INLINE Floats lowpass (Floats u, Floats g, Floats& s, Ints active) noexcept
    {
        const auto v = tanh (u) * g + s;
        const auto e = v / (g + 1.0f);
        const auto ratio = tanh (e) / e;
        const auto r = select (((Ints) e & 0x7fffffff) == 0, Floats {} + 1.0f, ratio); // e == 0, as bits
        const auto y = v / (r * g + 1.0f);
        s = select (active, 2.0f * y - s, s);
        return y;
    }

#undef TARNWICK_LANES_INLINE
};

#pragma GCC diagnostic pop
