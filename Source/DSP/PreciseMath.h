#pragma once

// The elementary functions whose results decide the pedal's samples, in about 100 bits (pairs of
// doubles), rounded once: the results a correctly rounding C library gives. Only additions,
// subtractions, multiplications and divisions of doubles, which IEEE 754 defines exactly, so that
// the result is the same on every platform whatever its C library. Each function first tries a
// quick evaluation to about 2^-66 and takes it where its error bound cannot change the rounding
// (Ziv's strategy); otherwise a longer series decides. The tests compare them with MPFR.
namespace FastMath
{
// tanh of a float, rounded to the nearest double. The fast tanh falls back to it for the few
// arguments its estimate cannot decide.
double preciseTanh (float x) noexcept;

// sinh and cosh of a double, each rounded to the nearest double (infinite where the function
// overflows).
void preciseSinhCosh (double x, double& sinhX, double& coshX) noexcept;

// The quick stage that preciseSinhCosh tries first: false where it cannot decide both roundings
// (about one argument in a hundred, and outside 0 < |x| < 700), which the series then decides.
bool quickSinhCosh (double x, double& sinhX, double& coshX) noexcept;

// e^x, rounded to the nearest double, for results in the normal range (0 below it, infinity
// above).
double preciseExp (double x) noexcept;

// e^x rounded to the nearest float (as expf).
float preciseExp (float x) noexcept;

// e^x for |x| <= 700 in doubles only, within about an ulp (not always the nearest double) and
// several times faster: the same bits on every platform, for an iteration whose roundings do not
// decide its result (the diode clipper's Newton steps per sample).
double nearExp (double x) noexcept;

// The natural logarithm of a positive base, in about 100 bits: computed once, for the powers of
// that base.
struct Logarithm
{
    explicit Logarithm (double base) noexcept;

    double base, hi, lo;
};

// ln 10, for the powers of ten (gains in decibels).
const Logarithm& logarithmOfTen() noexcept;

// ln x for a positive normal x, rounded to the nearest double. Slow (a longer series): for set-up.
double preciseLog (double x) noexcept;

// base^y, rounded to the nearest double, and for a float exponent to the nearest float (as pow and
// powf), for results in the normal range.
double precisePow (const Logarithm& base, double y) noexcept;
float precisePow (const Logarithm& base, float y) noexcept;

// x^4 rounded once.
double preciseFourthPower (double x) noexcept;

// tan x for |x| < 2^20 (the filters' pre-warps ask for 0 < x < pi / 2), rounded to the nearest
// double.
double preciseTan (double x) noexcept;

// The quick stages of exp and tan alone, for the tests: false where they cannot decide.
bool quickExp (double x, double& result) noexcept;
bool quickTan (double x, double& result) noexcept;
} // namespace FastMath
