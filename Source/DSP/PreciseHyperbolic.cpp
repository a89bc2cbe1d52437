#include "PreciseHyperbolic.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace FastMath
{
namespace
{
// A number as the unevaluated sum hi + lo, |lo| at most half an ulp of hi.
struct Pair
{
    double hi, lo;
};

// The exact sum and product of two doubles as pairs (Knuth's two-sum; Dekker's split product,
// which needs no fused multiply-add). Exact, so the same pair on every processor.
Pair twoSum (double a, double b) noexcept
{
    const auto s = a + b;
    const auto v = s - a;
    return { s, (a - (s - v)) + (b - v) };
}

Pair quickTwoSum (double a, double b) noexcept
{
    const auto s = a + b;
    return { s, b - (s - a) };
}

Pair split (double a) noexcept
{
    constexpr double splitter = 134217729.0; // 2^27 + 1
    const auto t = splitter * a;
    const auto hi = t - (t - a);
    return { hi, a - hi };
}

Pair twoProduct (double a, double b) noexcept
{
    const auto p = a * b;
#if defined(__FMA__) || defined(__aarch64__)
    // The same exact error in one fused operation where the processor has it.
    return { p, std::fma (a, b, -p) };
#endif
    const auto [ah, al] = split (a);
    const auto [bh, bl] = split (b);
    return { p, ((ah * bh - p) + ah * bl + al * bh) + al * bl };
}

Pair add (Pair a, Pair b) noexcept
{
    auto s = twoSum (a.hi, b.hi);
    const auto t = twoSum (a.lo, b.lo);
    s.lo += t.hi;
    s = quickTwoSum (s.hi, s.lo);
    s.lo += t.lo;
    return quickTwoSum (s.hi, s.lo);
}

Pair multiply (Pair a, Pair b) noexcept
{
    auto p = twoProduct (a.hi, b.hi);
    p.lo += a.hi * b.lo + a.lo * b.hi;
    return quickTwoSum (p.hi, p.lo);
}

Pair divide (Pair a, Pair b) noexcept
{
    // Two quotient digits and a correction, each from the exact remainder.
    const auto q1 = a.hi / b.hi;
    auto r = add (a, multiply (b, { -q1, 0.0 }));
    const auto q2 = r.hi / b.hi;
    r = add (r, multiply (b, { -q2, 0.0 }));
    const auto q3 = r.hi / b.hi;
    return add (quickTwoSum (q1, q2), { q3, 0.0 });
}

constexpr Pair ln2 { 0x1.62e42fefa39efp-1, 0x1.abc9e3b39803fp-56 };
constexpr int steps = 32; // of ln 2 / steps between the reduction's table entries
constexpr int terms = 14; // of the Taylor series: for |r| <= ln 2 / 64 the next is below 2^-120 of it

// e^r - 1 by its Taylor series, r^n / n! with 1 / n! from the table.
Pair taylorExpm1 (Pair r, const Pair* reciprocalFactorials) noexcept
{
    auto sum = multiply (r, reciprocalFactorials[terms - 1]);

    for (int n = terms - 1; n >= 1; --n)
        sum = multiply (add (sum, reciprocalFactorials[n - 1]), r);

    return sum;
}

// 1 / n! for n = 1 .. terms, and e^(j ln 2 / steps) for j = 0 .. steps - 1, as pairs; computed
// once, when the library is loaded, from divisions and the series itself.
struct Tables
{
    Pair reciprocalFactorials[terms];
    Pair powers[steps];

    Tables()
    {
        auto f = Pair { 1.0, 0.0 };

        for (int n = 1; n <= terms; ++n)
            reciprocalFactorials[n - 1] = f = divide (f, { (double) n, 0.0 });

        // e^(ln 2 / steps) from the series on an argument of ln 2 / steps / 16, squared four
        // times; its powers by multiplication.
        const Pair r { ln2.hi / (steps * 16.0), ln2.lo / (steps * 16.0) };
        auto e = add (taylorExpm1 (r, reciprocalFactorials), { 1.0, 0.0 });

        for (int i = 0; i < 4; ++i)
            e = multiply (e, e);

        powers[0] = { 1.0, 0.0 };

        for (int j = 1; j < steps; ++j)
            powers[j] = multiply (powers[j - 1], e);
    }
};

const Tables tables;

// z = (k steps + j) ln 2 / steps + r, |r| <= ln 2 / (2 steps): e^r - 1 and e^(j ln 2 / steps),
// with k.
Pair reducedExpm1 (Pair z, int& k, Pair& power) noexcept
{
    const auto n = std::nearbyint (z.hi * (steps / ln2.hi));
    constexpr Pair step { ln2.hi / steps, ln2.lo / steps }; // exact: steps is a power of two
    const auto nStep = add (twoProduct (n, step.hi), twoProduct (n, step.lo));
    const auto r = add (z, { -nStep.hi, -nStep.lo });
    const auto whole = (int) n;
    const auto j = ((whole % steps) + steps) % steps;
    k = (whole - j) / steps;
    power = tables.powers[j];
    return taylorExpm1 (r, tables.reciprocalFactorials);
}

// e^z - 1 for z in [-40, 40]: E (e^r - 1) + (E - 1), E = 2^k e^(j ln 2 / steps), which loses
// nothing where e^z - 1 is small (E is 1 there).
Pair expm1 (Pair z) noexcept
{
    int k = 0;
    Pair power;
    const auto sum = reducedExpm1 (z, k, power);
    const auto scale = std::ldexp (1.0, k);
    const auto e = Pair { power.hi * scale, power.lo * scale };
    return add (multiply (e, sum), add (e, { -1.0, 0.0 }));
}

// e^z for z up to 710: 2^k (1 + (e^r - 1)), scaled in two exact steps so that no step overflows
// before the result does.
Pair exp (Pair z) noexcept
{
    int k = 0;
    Pair power;
    const auto sum = reducedExpm1 (z, k, power);
    const auto e = multiply (power, add (sum, { 1.0, 0.0 }));
    const auto first = std::ldexp (1.0, k / 2), second = std::ldexp (1.0, k - k / 2);
    return { e.hi * first * second, e.lo * first * second };
}

// The quick stage (Ziv's strategy): e^z - 1 and its companions to about 2^-66 relative, in a few
// pair operations; a result is taken only where the bound cannot change its rounding, otherwise
// the series above decides.
constexpr double quickBound = 0x1p-60; // claimed relative error of a quick result, with margin

// The double nearest to y = hi + lo when every number within quickBound |hi| of y rounds to it.
bool decided (Pair y, double& result) noexcept
{
    const auto bound = std::abs (y.hi) * quickBound;
    const auto up = y.hi + (y.lo + bound), down = y.hi + (y.lo - bound);

    if (up != down)
        return false;

    result = up;
    return true;
}

// 1 / y, as close as y allows.
Pair reciprocal (Pair y) noexcept
{
    const auto q1 = 1.0 / y.hi;
    const auto p = twoProduct (q1, y.hi);
    const auto rest = ((1.0 - p.hi) - p.lo) - q1 * y.lo;
    return quickTwoSum (q1, rest * q1);
}

// 2^k for a normal result, from its bits.
double powerOfTwo (int k) noexcept
{
    const auto bits = (std::uint64_t) (k + 1023) << 52;
    double result;
    std::memcpy (&result, &bits, sizeof (result));
    return result;
}

// e^z for |z| < 700 as 2^k (e^(j ln 2 / steps) + e^(j ln 2 / steps) p), p = e^r - 1 (Cody and
// Waite's reduction: ln 2 / steps in a part of 32 bits, whose multiples up to 2^21 are exact, and
// the rest), with p = r + r^2 / 2 + r^3 (1 / 3! + ... + r^5 / 8!): the first two terms exact,
// the rest in doubles (below 2^-17 of the sum); the first term left out is below 2^-70 of it. The
// products are formed before the scaling by 2^k, which could make them overflow.
struct QuickExp
{
    Pair power, p;
    int k;

    explicit QuickExp (Pair z) noexcept
    {
        constexpr double stepHi = 0x1.62e42ffp-6; // ln 2 / steps to 32 bits
        static const double stepLo = (ln2.hi / steps - stepHi) + ln2.lo / steps;

        // The nearest whole number by the rounding of an addition (as nearbyint, without its
        // library call), |z| steps / ln 2 being far below 2^51.
        constexpr double shifter = 0x1.8p52;
        const auto n = (z.hi * (steps / ln2.hi) + shifter) - shifter;
        const auto nLo = twoProduct (n, stepLo);
        auto r = twoSum (z.hi - n * stepHi, -nLo.hi); // the subtraction is exact (Sterbenz)
        r = quickTwoSum (r.hi, r.lo + (z.lo - nLo.lo));

        const auto square = twoProduct (r.hi, r.hi);
        const auto x = r.hi;
        const auto tail = x * x * x
                          * (1.0 / 6.0
                             + x * (1.0 / 24.0 + x * (1.0 / 120.0 + x * (1.0 / 720.0 + x * (1.0 / 5040.0 + x * (1.0 / 40320.0))))));
        const auto first = twoSum (r.hi, 0.5 * square.hi);
        p = quickTwoSum (first.hi, first.lo + (r.lo + (0.5 * square.lo + (r.hi * r.lo + tail))));

        const auto whole = (int) n;
        const auto j = ((whole % steps) + steps) % steps;
        k = (whole - j) / steps;
        power = tables.powers[j];
    }

    // e^z 2^-k.
    Pair unscaled() const noexcept { return add (multiply (power, p), power); }

    // e^z - 1, for k small enough that nothing overflows.
    Pair minusOne() const noexcept
    {
        const auto scale = powerOfTwo (k);
        const auto e = Pair { power.hi * scale, power.lo * scale };
        return add (multiply (e, p), add (e, { -1.0, 0.0 }));
    }
};

// sinh and cosh of a, 0 < a < 700, when the quick stage decides both.
bool quickSinhCoshOfMagnitude (double a, double& sinhA, double& coshA) noexcept
{
    const QuickExp exp ({ a, 0.0 });

    if (a >= 40.0)
    {
        // e^-a is below 2^-115 of e^a: both are e^a / 2.
        const auto half = exp.unscaled();
        const auto scale = powerOfTwo (exp.k - 1);
        return decided ({ half.hi * scale, half.lo * scale }, coshA) && decided ({ half.hi * scale, half.lo * scale }, sinhA);
    }

    const auto m = exp.minusOne();
    const auto e = add (m, { 1.0, 0.0 });

    // sinh a = (m + m / (m + 1)) / 2 (no cancellation), cosh a = ((m + 1) + 1 / (m + 1)) / 2.
    const auto inverse = reciprocal (e);
    const auto s = add (m, multiply (m, inverse));
    const auto c = add (e, inverse);
    return decided ({ 0.5 * s.hi, 0.5 * s.lo }, sinhA) && decided ({ 0.5 * c.hi, 0.5 * c.lo }, coshA);
}
} // namespace

double preciseTanh (float x) noexcept
{
    const auto a = std::abs ((double) x);

    if (!(a < 20.0))
        return std::copysign (a == a ? 1.0 : a, (double) x);

    if (a == 0.0)
        return (double) x;

    // tanh a = (1 - e^-2a) / (1 + e^-2a) = -m / (2 + m), m = e^-2a - 1.
    const auto m = expm1 ({ -2.0 * a, 0.0 });
    const auto t = divide ({ -m.hi, -m.lo }, add ({ 2.0, 0.0 }, m));
    return std::copysign (t.hi + t.lo, (double) x);
}

bool quickSinhCosh (double x, double& sinhX, double& coshX) noexcept
{
    const auto a = std::abs (x);

    if (!(a > 0.0 && a < 700.0) || !quickSinhCoshOfMagnitude (a, sinhX, coshX))
        return false;

    sinhX = std::copysign (sinhX, x);
    return true;
}

void preciseSinhCosh (double x, double& sinhX, double& coshX) noexcept
{
    const auto a = std::abs (x);

    if (quickSinhCosh (x, sinhX, coshX))
        return;

    if (!(a < 40.0))
    {
        // e^-a is nothing beside e^a here (less than 2^-115 of it): both are e^a / 2 =
        // e^(a - ln 2), which overflows to infinity where the functions do (past 710.48).
        constexpr Pair ln2 { 0x1.62e42fefa39efp-1, 0x1.abc9e3b39803fp-56 };
        const auto half =
            a < 711.0 ? exp (add ({ a, 0.0 }, { -ln2.hi, -ln2.lo })) : Pair { a == a ? std::numeric_limits<double>::infinity() : a, 0.0 };
        coshX = half.hi + half.lo;
        sinhX = std::copysign (coshX, x);
        return;
    }

    // With m = e^a - 1: sinh a = m (m + 2) / (2 (m + 1)), which loses nothing near 0, and
    // cosh a = ((m + 1) + 1 / (m + 1)) / 2.
    const auto m = expm1 ({ a, 0.0 });
    const auto e = add (m, { 1.0, 0.0 });
    const auto s = divide (multiply (m, add (m, { 2.0, 0.0 })), { 2.0 * e.hi, 2.0 * e.lo });
    const auto c = add (e, divide ({ 1.0, 0.0 }, e));
    sinhX = std::copysign (s.hi + s.lo, x);
    coshX = 0.5 * (c.hi + c.lo);
}
} // namespace FastMath
