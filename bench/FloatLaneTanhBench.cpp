// What tanh in float lanes would cost. Deciding the float that the library's tanh rounds to needs
// an estimate good to about 2^-34, well beyond a float's own 2^-24, so float lanes would carry
// every value as a pair of floats (double-float arithmetic: exact products by fused multiply-add,
// exact sums by the two-sum steps). This times that evaluation, eight lanes to an AVX2 vector
// (the argument reduction, the degree-9 polynomial of e^r - 1, the scaling and the quotient
// -m / (2 + m), all in pairs of floats, and the test whether the pair decides the float), against
// the tanh the stage lanes use (the same steps in double, four lanes to a vector), per element.
// Only the arithmetic is timed: the pairs' results are not used.

// The lanes are vectors wider than the baseline's registers, passed between inlined functions.
#pragma GCC diagnostic ignored "-Wpsabi"

#include "DSP/StageLanes.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>

namespace
{
struct Pair
{
    __m256 high, low;
};

#define TARNWICK_AVX2 inline __attribute__ ((always_inline, target ("avx2,fma")))

TARNWICK_AVX2 Pair fastTwoSum (__m256 a, __m256 b) noexcept
{
    const auto s = _mm256_add_ps (a, b);
    return { s, _mm256_sub_ps (b, _mm256_sub_ps (s, a)) };
}

TARNWICK_AVX2 Pair add (Pair x, Pair y) noexcept
{
    const auto s = _mm256_add_ps (x.high, y.high);
    const auto v = _mm256_sub_ps (s, x.high);
    const auto e = _mm256_add_ps (_mm256_sub_ps (x.high, _mm256_sub_ps (s, v)), _mm256_sub_ps (y.high, v));
    return fastTwoSum (s, _mm256_add_ps (e, _mm256_add_ps (x.low, y.low)));
}

TARNWICK_AVX2 Pair multiply (Pair x, Pair y) noexcept
{
    const auto p = _mm256_mul_ps (x.high, y.high);
    auto e = _mm256_fmsub_ps (x.high, y.high, p);
    e = _mm256_fmadd_ps (x.high, y.low, _mm256_fmadd_ps (x.low, y.high, e));
    return fastTwoSum (p, e);
}

TARNWICK_AVX2 Pair divide (Pair x, Pair y) noexcept
{
    const auto q = _mm256_div_ps (x.high, y.high);
    const auto r = add (x, multiply ({ _mm256_xor_ps (q, _mm256_set1_ps (-0.0f)), _mm256_setzero_ps() }, y));
    return fastTwoSum (q, _mm256_div_ps (r.high, y.high));
}

TARNWICK_AVX2 Pair constant (double c) noexcept
{
    const auto high = (float) c;
    return { _mm256_set1_ps (high), _mm256_set1_ps ((float) (c - high)) };
}

// The double-float evaluation for eight floats; returns the lanes it decides.
TARNWICK_AVX2 __m256 tanhInPairs (__m256 x, __m256& decided) noexcept
{
    const auto magnitude = _mm256_min_ps (_mm256_andnot_ps (_mm256_set1_ps (-0.0f), x), _mm256_set1_ps (9.5f));
    const auto z = _mm256_mul_ps (magnitude, _mm256_set1_ps (-2.0f)); // exact

    // z = k ln 2 + r, with ln 2 in three parts so that k times each is exact.
    const auto k = _mm256_round_ps (_mm256_mul_ps (z, _mm256_set1_ps (1.44269504f)), _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    const auto r1 = _mm256_fnmadd_ps (k, _mm256_set1_ps (0.693145752f), z);
    const auto r2 = _mm256_fnmadd_ps (k, _mm256_set1_ps (1.42860677e-06f), r1);
    const Pair r = fastTwoSum (r2, _mm256_mul_ps (k, _mm256_set1_ps (-3.60032e-14f)));

    // Horner's scheme from the highest power down.
    const auto& c = FastMath::expm1Coefficients;
    Pair q = constant (c[7]);
    for (int i = 6; i >= 0; --i)
        q = add (multiply (q, r), constant (c[i]));
    q = add (multiply (multiply (q, r), r), r);

    // 2^k from k's bits, then m = 2^k q + (2^k - 1) and tanh = -m / (2 + m).
    const auto scale = _mm256_castsi256_ps (_mm256_slli_epi32 (_mm256_add_epi32 (_mm256_cvtps_epi32 (k), _mm256_set1_epi32 (127)), 23));
    const auto m = add ({ _mm256_mul_ps (q.high, scale), _mm256_mul_ps (q.low, scale) }, fastTwoSum (scale, _mm256_set1_ps (-1.0f)));
    const auto t =
        divide ({ _mm256_xor_ps (m.high, _mm256_set1_ps (-0.0f)), _mm256_xor_ps (m.low, _mm256_set1_ps (-0.0f)) }, add (m, constant (2.0)));

    // Decided where the low part, widened by the bound, keeps the high part's rounding.
    const auto bound = _mm256_mul_ps (t.high, _mm256_set1_ps (0x1p-34f));
    const auto halfUlp = _mm256_mul_ps (t.high, _mm256_set1_ps (0x1p-25f));
    decided = _mm256_cmp_ps (_mm256_add_ps (_mm256_andnot_ps (_mm256_set1_ps (-0.0f), t.low), bound), halfUlp, _CMP_LT_OQ);
    return _mm256_or_ps (t.high, _mm256_and_ps (x, _mm256_set1_ps (-0.0f)));
}

__attribute__ ((target ("avx2,fma"))) void pairsOverTake (const float* input, float* output, int count) noexcept
{
    for (int i = 0; i + 8 <= count; i += 8)
    {
        __m256 decided;
        const auto t = tanhInPairs (_mm256_loadu_ps (input + i), decided);
        _mm256_storeu_ps (output + i, _mm256_and_ps (t, decided));
    }
}

__attribute__ ((target ("avx2,fma"))) void doublesOverTake (const float* input, float* output, int count) noexcept
{
    using Lanes = StageLanes<8>;
    for (int i = 0; i + 8 <= count; i += 8)
    {
        Lanes::Floats x;
        __builtin_memcpy (&x, input + i, sizeof (x));
        const auto t = Lanes::tanh (x);
        __builtin_memcpy (output + i, &t, sizeof (t));
    }
}

#undef TARNWICK_AVX2

// Argument: 0 for the stage lanes' tanh in double, 1 for the float pairs. ns per element.
void tanhLanes (benchmark::State& state)
{
    if (!(__builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma")))
    {
        state.SkipWithError ("needs AVX2 and FMA");
        return;
    }

    std::vector<float> input (4096), output (input.size());
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = 3.0f * std::sin (0.01f * (float) i);

    for (auto _ : state)
    {
        if (state.range (0) == 0)
            doublesOverTake (input.data(), output.data(), (int) input.size());
        else
            pairsOverTake (input.data(), output.data(), (int) input.size());

        benchmark::DoNotOptimize (output.data());
    }

    state.counters["ns/element"] =
        benchmark::Counter ((double) state.iterations() * (double) input.size(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK (tanhLanes)->ArgName ("float pairs")->Arg (0)->Arg (1);
#endif
