#include "PreciseMath.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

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

// 1 / y, as close as y allows.
Pair reciprocal (Pair y) noexcept
{
    const auto q1 = 1.0 / y.hi;
    const auto p = twoProduct (q1, y.hi);
    const auto rest = ((1.0 - p.hi) - p.lo) - q1 * y.lo;
    return quickTwoSum (q1, rest * q1);
}

Pair negated (Pair a) noexcept { return { -a.hi, -a.lo }; }

Pair scaled (Pair a, double powerOfTwo) noexcept { return { a.hi * powerOfTwo, a.lo * powerOfTwo }; }

// 2^k for a normal result, from its bits.
double powerOfTwo (int k) noexcept
{
    const auto bits = (std::uint64_t) (k + 1023) << 52;
    double result;
    std::memcpy (&result, &bits, sizeof (result));
    return result;
}

// The nearest whole number to x, |x| < 2^51, by the rounding of an addition (as nearbyint,
// without its library call).
double nearestWhole (double x) noexcept
{
    constexpr double shifter = 0x1.8p52;
    return (x + shifter) - shifter;
}

constexpr Pair ln2 { 0x1.62e42fefa39efp-1, 0x1.abc9e3b39803fp-56 };
constexpr int steps = 32;                // of ln 2 / steps between the exponential's table entries
constexpr int terms = 14;                // of e^r's Taylor series: for |r| <= ln 2 / 64 the next is below 2^-120 of it
constexpr int factorials = 34;           // 1 / n! for n = 1 .. 34: the sine and cosine series of the tables
constexpr double angleStep = 1.0 / 64.0; // between the sine and cosine tables' entries
constexpr int angles = 52;               // k angleStep for k = 0 .. 51, past pi / 4

// The first terms of sin x and cos x, sum of (-1)^n x^(2n+1) / (2n+1)! and of (-1)^n x^2n / (2n)!
// up to the given odd and even powers, in pairs (Horner's scheme on x^2).
void sineCosineSeries (Pair x, int lastOdd, const Pair* reciprocalFactorials, Pair& sine, Pair& cosine) noexcept
{
    const auto square = multiply (x, x);
    auto s = reciprocalFactorials[lastOdd - 1];
    auto c = reciprocalFactorials[lastOdd - 2];

    for (int n = lastOdd - 2; n >= 1; n -= 2)
        s = add (reciprocalFactorials[n - 1], negated (multiply (square, s)));

    for (int n = lastOdd - 3; n >= 2; n -= 2)
        c = add (reciprocalFactorials[n - 1], negated (multiply (square, c)));

    sine = multiply (s, x);
    cosine = add ({ 1.0, 0.0 }, negated (multiply (square, c)));
}

// e^r - 1 by its Taylor series, r^n / n! with 1 / n! from the table.
Pair taylorExpm1 (Pair r, const Pair* reciprocalFactorials) noexcept
{
    auto sum = multiply (r, reciprocalFactorials[terms - 1]);

    for (int n = terms - 1; n >= 1; --n)
        sum = multiply (add (sum, reciprocalFactorials[n - 1]), r);

    return sum;
}

// 1 / n!, e^(j ln 2 / steps) for j = 0 .. steps - 1, and sin and cos of k angleStep for k = 0 ..
// angles - 1, as pairs; computed once, when the library is loaded, from divisions and the series.
struct Tables
{
    Pair reciprocalFactorials[factorials];
    Pair powers[steps];
    Pair sines[angles], cosines[angles];

    Tables()
    {
        auto f = Pair { 1.0, 0.0 };

        for (int n = 1; n <= factorials; ++n)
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

        // Each entry from its own series (k angleStep < 0.8: the terms past x^33 / 33! are below
        // 2^-130).
        for (int k = 0; k < angles; ++k)
            sineCosineSeries ({ k * angleStep, 0.0 }, factorials - 1, reciprocalFactorials, sines[k], cosines[k]);
    }
};

// Built on first use (which may come from another file's constants while the program starts),
// and when the library is loaded at the latest, never on the audio thread.
const Tables& tablesOnce() noexcept
{
    static const Tables tables;
    return tables;
}

const Tables& loadedTables = tablesOnce();

//==============================================================================
// The series: about 2^-100, for what the quick stage below cannot decide.

// z = (k steps + j) ln 2 / steps + r, |r| <= ln 2 / (2 steps): e^r - 1 and e^(j ln 2 / steps),
// with k.
Pair reducedExpm1 (Pair z, int& k, Pair& power) noexcept
{
    const auto n = nearestWhole (z.hi * (steps / ln2.hi));
    constexpr Pair step { ln2.hi / steps, ln2.lo / steps }; // exact: steps is a power of two
    const auto nStep = add (twoProduct (n, step.hi), twoProduct (n, step.lo));
    const auto r = add (z, negated (nStep));
    const auto whole = (int) n;
    const auto j = ((whole % steps) + steps) % steps;
    k = (whole - j) / steps;
    power = tablesOnce().powers[j];
    return taylorExpm1 (r, tablesOnce().reciprocalFactorials);
}

// e^z - 1 for z in [-40, 40]: E (e^r - 1) + (E - 1), E = 2^k e^(j ln 2 / steps), which loses
// nothing where e^z - 1 is small (E is 1 there).
Pair expm1 (Pair z) noexcept
{
    int k = 0;
    Pair power;
    const auto sum = reducedExpm1 (z, k, power);
    const auto e = scaled (power, powerOfTwo (k));
    return add (multiply (e, sum), add (e, { -1.0, 0.0 }));
}

// e^z for -750 < z < 711: 2^k (1 + (e^r - 1)), scaled in two exact steps so that no step
// overflows before the result does.
Pair exp (Pair z) noexcept
{
    int k = 0;
    Pair power;
    const auto sum = reducedExpm1 (z, k, power);
    const auto e = multiply (power, add (sum, { 1.0, 0.0 }));
    const auto first = powerOfTwo (k / 2), second = powerOfTwo (k - k / 2);
    return { e.hi * first * second, e.lo * first * second };
}

// Whether a double lies exactly halfway between two floats.
bool halfwayBetweenFloats (double x) noexcept
{
    const auto f = (float) x;

    if ((double) f == x)
        return false;

    const auto other = std::nextafter (f, x > (double) f ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity());
    return ((double) f + (double) other) * 0.5 == x;
}

// The double or the float nearest to y. Where y.hi lies halfway between two floats, y.lo decides:
// y.hi's neighbouring double on y.lo's side rounds to the float on that side.
template <typename Result>
Result roundedTo (Pair y) noexcept
{
    if constexpr (std::is_same_v<Result, float>)
    {
        if (y.lo == 0.0 || !halfwayBetweenFloats (y.hi))
            return (float) y.hi;

        return (float) std::nextafter (y.hi, y.lo > 0.0 ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity());
    }
    else
    {
        return y.hi + y.lo;
    }
}

double rounded (Pair y) noexcept { return roundedTo<double> (y); }

//==============================================================================
// The quick stage (Ziv's strategy): to about 2^-66 relative in a few pair operations; a result is
// taken only where the bound cannot change its rounding.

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

// The same for the nearest float: both ends of the bound rounded to doubles, neither of them
// halfway between floats (where rounding twice could go astray), and both to the same float.
bool decided (Pair y, float& result) noexcept
{
    const auto bound = std::abs (y.hi) * quickBound;
    const auto up = y.hi + (y.lo + bound), down = y.hi + (y.lo - bound);

    if (halfwayBetweenFloats (up) || halfwayBetweenFloats (down) || (float) up != (float) down)
        return false;

    result = (float) up;
    return true;
}

const double stepHi = 0x1.62e42ffp-6; // ln 2 / steps to 32 bits: its multiples up to 2^21 are exact
const double stepLo = (ln2.hi / steps - stepHi) + ln2.lo / steps;

// e^z for |z| < 700 as 2^k (e^(j ln 2 / steps) + e^(j ln 2 / steps) p), p = e^r - 1 (Cody and
// Waite's reduction) with p = r + r^2 / 2 + r^3 (1 / 3! + ... + r^5 / 8!): the first two terms
// exact, the rest in doubles (below 2^-17 of the sum); the first term left out is below 2^-70 of
// it. The products are formed before the scaling by 2^k, which could make them overflow.
struct QuickExp
{
    Pair power, p;
    int k;

    explicit QuickExp (Pair z) noexcept
    {
        const auto n = nearestWhole (z.hi * (steps / ln2.hi));
        const auto nLo = twoProduct (n, stepLo);
        auto r = twoSum (z.hi - n * stepHi, -nLo.hi); // the subtraction is exact (Sterbenz)
        r = quickTwoSum (r.hi, r.lo + (z.lo - nLo.lo));

        const auto square = twoProduct (r.hi, r.hi);
        const auto x = r.hi;
        const auto tail =
            x * x * x * (1.0 / 6.0 + x * (1.0 / 24.0 + x * (1.0 / 120.0 + x * (1.0 / 720.0 + x * (1.0 / 5040.0 + x * (1.0 / 40320.0))))));
        const auto first = twoSum (r.hi, 0.5 * square.hi);
        p = quickTwoSum (first.hi, first.lo + (r.lo + (0.5 * square.lo + (r.hi * r.lo + tail))));

        const auto whole = (int) n;
        const auto j = ((whole % steps) + steps) % steps;
        k = (whole - j) / steps;
        power = tablesOnce().powers[j];
    }

    // e^z 2^-k.
    Pair unscaled() const noexcept { return add (multiply (power, p), power); }

    // e^z - 1, for k small enough that nothing overflows.
    Pair minusOne() const noexcept
    {
        const auto e = scaled (power, powerOfTwo (k));
        return add (multiply (e, p), add (e, { -1.0, 0.0 }));
    }
};

// e^z for a pair rounded to a double or a float, where the quick stage decides it.
template <typename Result>
bool quickExpOf (Pair z, Result& result) noexcept
{
    if (!(std::abs (z.hi) < 700.0))
        return false;

    const QuickExp quick (z);
    return decided (scaled (quick.unscaled(), powerOfTwo (quick.k)), result);
}

// e^z for a pair, rounded to a double or a float: quickly where that decides, else by the series.
template <typename Result>
Result expOf (Pair z) noexcept
{
    if (Result result; quickExpOf (z, result))
        return result;

    if (z.hi != z.hi)
        return (Result) z.hi;

    if (!(z.hi < 711.0))
        return std::numeric_limits<Result>::infinity();

    if (!(z.hi > -750.0))
        return 0;

    return roundedTo<Result> (exp (z));
}

// sinh and cosh of a, 0 < a < 700, when the quick stage decides both.
bool quickSinhCoshOfMagnitude (double a, double& sinhA, double& coshA) noexcept
{
    const QuickExp exp ({ a, 0.0 });

    if (a >= 40.0)
    {
        // e^-a is below 2^-115 of e^a: both are e^a / 2.
        const auto half = scaled (exp.unscaled(), powerOfTwo (exp.k - 1));
        return decided (half, coshA) && decided (half, sinhA);
    }

    const auto m = exp.minusOne();
    const auto e = add (m, { 1.0, 0.0 });

    // sinh a = (m + m / (m + 1)) / 2 (no cancellation), cosh a = ((m + 1) + 1 / (m + 1)) / 2.
    const auto inverse = reciprocal (e);
    const auto s = add (m, multiply (m, inverse));
    const auto c = add (e, inverse);
    return decided (scaled (s, 0.5), sinhA) && decided (scaled (c, 0.5), coshA);
}

//==============================================================================
// tan: x = q pi / 2 + r, |r| <= pi / 4 (Cody and Waite's reduction, pi / 2 in three parts, the
// first two of 33 bits so that their multiples up to 2^20 are exact), then r = k angleStep + t,
// |t| <= angleStep / 2: sin r and cos r from the tables and sin t and cos t.

struct ReducedAngle
{
    Pair r;
    bool odd; // tan x = -cot r
};

ReducedAngle reducedAngle (double x) noexcept
{
    constexpr double halfPi1 = 0x1.921fb544p+0, halfPi2 = 0x1.0b4611a6p-34, halfPi3 = 0x1.3198a2e037073p-69;
    const auto q = nearestWhole (x * 0x1.45f306dc9c883p-1); // 2 / pi
    const auto third = twoProduct (q, halfPi3);
    auto r = twoSum (x - q * halfPi1, -(q * halfPi2)); // the first subtraction is exact
    r = quickTwoSum (r.hi, r.lo - third.hi);
    r = quickTwoSum (r.hi, r.lo - third.lo);
    return { r, ((std::int64_t) q & 1) != 0 };
}

// sin r and cos r from sin t and cos t and the tables' entry k.
template <typename SineCosineOfT>
void sineCosine (Pair r, Pair& sine, Pair& cosine, SineCosineOfT&& ofT) noexcept
{
    const auto negative = r.hi < 0.0;
    const auto a = negative ? negated (r) : r;
    const auto k = (int) nearestWhole (a.hi * (1.0 / angleStep));
    const auto t = quickTwoSum (a.hi - k * angleStep, a.lo); // the subtraction is exact (Sterbenz)
    Pair sineT, cosineT;
    ofT (t, sineT, cosineT);
    const auto& sk = tablesOnce().sines[k];
    const auto& ck = tablesOnce().cosines[k];
    sine = add (multiply (sk, cosineT), multiply (ck, sineT));
    cosine = add (multiply (ck, cosineT), negated (multiply (sk, sineT)));

    if (negative)
        sine = negated (sine);
}

// sin t and cos t for |t| <= angleStep / 2 = 2^-7: t - t^3 / 3! + ... - t^7 / 7! and
// 1 - t^2 / 2 + ... + t^8 / 8!, the first terms exact, the rest in doubles; the terms left out are
// below 2^-74 of the sums.
void quickSineCosineOfSmall (Pair t, Pair& sine, Pair& cosine) noexcept
{
    const auto x = t.hi;
    const auto square = twoProduct (x, x);
    const auto x2 = square.hi;
    const auto sineTail = x * x2 * (-1.0 / 6.0 + x2 * (1.0 / 120.0 + x2 * (-1.0 / 5040.0)));
    sine = quickTwoSum (x, t.lo * (1.0 - 0.5 * x2) + sineTail);
    const auto cosineTail = x2 * x2 * (1.0 / 24.0 + x2 * (-1.0 / 720.0 + x2 * (1.0 / 40320.0)));
    const auto first = twoSum (1.0, -0.5 * x2);
    cosine = quickTwoSum (first.hi, first.lo + ((-0.5 * square.lo - x * t.lo) + cosineTail));
}

// The same by the series to t^13 / 13!.
void sineCosineOfSmall (Pair t, Pair& sine, Pair& cosine) noexcept { sineCosineSeries (t, 13, tablesOnce().reciprocalFactorials, sine, cosine); }

template <typename SineCosineOfT>
Pair tangentOf (const ReducedAngle& angle, SineCosineOfT&& ofT) noexcept
{
    Pair sine, cosine;
    sineCosine (angle.r, sine, cosine, ofT);
    return angle.odd ? negated (divide (cosine, sine)) : divide (sine, cosine);
}
} // namespace

//==============================================================================
double preciseTanh (float x) noexcept
{
    const auto a = std::abs ((double) x);

    if (!(a < 20.0))
        return std::copysign (a == a ? 1.0 : a, (double) x);

    if (a == 0.0)
        return (double) x;

    // tanh a = (1 - e^-2a) / (1 + e^-2a) = -m / (2 + m), m = e^-2a - 1.
    const auto m = expm1 ({ -2.0 * a, 0.0 });
    const auto t = divide (negated (m), add ({ 2.0, 0.0 }, m));
    return std::copysign (rounded (t), (double) x);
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
        const auto half = a < 711.0 ? exp (add ({ a, 0.0 }, negated (ln2))) : Pair { a == a ? std::numeric_limits<double>::infinity() : a, 0.0 };
        coshX = rounded (half);
        sinhX = std::copysign (coshX, x);
        return;
    }

    // With m = e^a - 1: sinh a = m (m + 2) / (2 (m + 1)), which loses nothing near 0, and
    // cosh a = ((m + 1) + 1 / (m + 1)) / 2.
    const auto m = expm1 ({ a, 0.0 });
    const auto e = add (m, { 1.0, 0.0 });
    const auto s = divide (multiply (m, add (m, { 2.0, 0.0 })), scaled (e, 2.0));
    const auto c = add (e, divide ({ 1.0, 0.0 }, e));
    sinhX = std::copysign (rounded (s), x);
    coshX = 0.5 * rounded (c);
}

double preciseExp (double x) noexcept { return expOf<double> ({ x, 0.0 }); }

float preciseExp (float x) noexcept { return expOf<float> ({ (double) x, 0.0 }); }

namespace
{
// 2^(j / steps) rounded to doubles, for nearExp.
struct NearTable
{
    double powers[steps];

    NearTable()
    {
        for (int j = 0; j < steps; ++j)
            powers[j] = rounded (tablesOnce().powers[j]);
    }
};

const NearTable& nearTable() noexcept
{
    static const NearTable table;
    return table;
}

const NearTable& loadedNearTable = nearTable();
} // namespace

double nearExp (double x) noexcept
{
    // The quick stage's reduction in doubles; e^r - 1 to r^6 / 6! (the next term is below 2^-58
    // of it).
    const auto n = nearestWhole (x * (steps / ln2.hi));
    const auto r = (x - n * stepHi) - n * stepLo;
    const auto p = r + r * r * (0.5 + r * (1.0 / 6.0 + r * (1.0 / 24.0 + r * (1.0 / 120.0 + r * (1.0 / 720.0)))));
    const auto whole = (int) n;
    const auto j = ((whole % steps) + steps) % steps;
    const auto power = nearTable().powers[j];
    return (power + power * p) * powerOfTwo ((whole - j) / steps);
}

bool quickExp (double x, double& result) noexcept { return quickExpOf ({ x, 0.0 }, result); }

namespace
{
// ln x in about 100 bits for a positive normal x: near 1 by its series; elsewhere a first estimate in doubles (x = 2^e m,
// sqrt (1/2) <= m < sqrt 2, ln m = 2 atanh ((m - 1) / (m + 1)) by its series, good to about
// 2^-52), then one Newton step on e^y = m with the series exponential: y + m e^-y - 1 - (m e^-y -
// 1)^2 / 2, whose error is of the order of the estimate's cubed; ln x = e ln 2 + ln m.
Pair logarithm (double x) noexcept
{
    if (x > 0.9375 && x < 1.0625)
    {
        // Near 1, where the Newton step would keep only the estimate's absolute error: 2 atanh s,
        // s = (x - 1) / (x + 1) (x - 1 exact), by its series in pairs (s^2 < 2^-10: the terms past
        // s^23 are below 2^-120 of the sum).
        const auto s = divide ({ x - 1.0, 0.0 }, twoSum (x, 1.0));
        const auto s2 = multiply (s, s);
        auto series = Pair { 1.0 / 25.0, 0.0 };

        for (int n = 23; n >= 1; n -= 2)
            series = add (divide ({ 1.0, 0.0 }, { (double) n, 0.0 }), multiply (s2, series));

        return scaled (multiply (s, series), 2.0);
    }

    int e = 0;
    auto m = std::frexp (x, &e);

    if (m < 0.70710678118654752)
    {
        m *= 2.0;
        --e;
    }

    const auto s = (m - 1.0) / (m + 1.0);
    const auto s2 = s * s;
    auto series = 1.0 / 23.0;

    for (int n = 21; n >= 1; n -= 2)
        series = 1.0 / n + s2 * series;

    const auto estimate = 2.0 * s * series;
    const auto w = add (multiply ({ m, 0.0 }, exp ({ -estimate, 0.0 })), { -1.0, 0.0 });
    const auto lnM = add ({ estimate, 0.0 }, add (w, { -0.5 * w.hi * w.hi, 0.0 }));
    return add (multiply ({ (double) e, 0.0 }, ln2), lnM);
}
} // namespace

Logarithm::Logarithm (double x) noexcept : base (x)
{
    const auto l = logarithm (x);
    hi = l.hi;
    lo = l.lo;
}

const Logarithm& logarithmOfTen() noexcept
{
    static const Logarithm ten (10.0);
    return ten;
}

namespace
{
// Computed when the library is loaded, not when the audio thread first asks.
const Logarithm& loadedTen = logarithmOfTen();
} // namespace

double preciseLog (double x) noexcept { return rounded (logarithm (x)); }

namespace
{
// base^y: a whole base to a whole power by repeated squaring in pairs (exact while the result has
// at most 106 bits, as 10^23, which lies halfway between two doubles: the logarithm's 2^-100
// could not tell which way it rounds); otherwise e^(y ln base).
template <typename Result>
Result powerOf (const Logarithm& base, double y) noexcept
{
    if (y == 0.0)
        return 1;

    if (std::abs (y) <= 64.0 && y == nearestWhole (y) && std::abs (base.base) <= 0x1p20 && base.base == nearestWhole (base.base))
    {
        auto result = Pair { 1.0, 0.0 }, factor = Pair { base.base, 0.0 };

        for (auto n = (int) std::abs (y); n > 0; n /= 2)
        {
            if ((n & 1) != 0)
                result = multiply (result, factor);

            factor = multiply (factor, factor);
        }

        if (y < 0.0)
            result = reciprocal (result);

        return roundedTo<Result> (result);
    }

    return expOf<Result> (multiply ({ base.hi, base.lo }, { y, 0.0 }));
}
} // namespace

double precisePow (const Logarithm& base, double y) noexcept { return powerOf<double> (base, y); }

float precisePow (const Logarithm& base, float y) noexcept { return powerOf<float> (base, (double) y); }

double preciseFourthPower (double x) noexcept
{
    const auto square = twoProduct (x, x);
    return rounded (multiply (square, square));
}

bool quickTan (double x, double& result) noexcept
{
    if (!(std::abs (x) < 0x1p20) || x == 0.0)
        return false;

    return decided (tangentOf (reducedAngle (x), quickSineCosineOfSmall), result);
}

double preciseTan (double x) noexcept
{
    if (x == 0.0 || x != x)
        return x;

    if (!(std::abs (x) < 0x1p20))
        return std::numeric_limits<double>::quiet_NaN();

    double result;

    if (quickTan (x, result))
        return result;

    return rounded (tangentOf (reducedAngle (x), sineCosineOfSmall));
}
} // namespace FastMath
