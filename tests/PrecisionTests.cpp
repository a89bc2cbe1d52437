// The results the C library used to give, now computed by our own code, against MPFR's correctly
// rounded values: they must not depend on the platform's C library.

#include "FastTanh.h"
#include "PreciseMath.h"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace
{
float floatOfBits (std::uint32_t bits)
{
    float x;
    std::memcpy (&x, &bits, sizeof (x));
    return x;
}

// tanh (x) to 300 bits, rounded to the nearest double.
struct MpfrTanh
{
    MpfrTanh() { mpfr_init2 (value, 300); }
    ~MpfrTanh() { mpfr_clear (value); }

    double operator() (float x)
    {
        mpfr_set_flt (value, x, MPFR_RNDN);
        mpfr_tanh (value, value, MPFR_RNDN);
        return mpfr_get_d (value, MPFR_RNDN);
    }

    mpfr_t value;
};

bool sameDouble (double a, double b) { return std::memcmp (&a, &b, sizeof (a)) == 0; }
} // namespace

// Every argument that the fast tanh's estimate cannot decide (listed by tarnwick-tanh-check over
// all 2^32 floats) is still undecided, and the precise tanh gives MPFR's double there, so the fast
// tanh gives MPFR's double rounded to float.
TEST (PreciseTanh, DecidesEveryUndecidedArgumentAsMpfrDoes)
{
    std::ifstream list (TARNWICK_TESTS_DIR "/data/tanh-undecided.txt");
    ASSERT_TRUE (list.good());
    MpfrTanh reference;
    int count = 0;

    for (std::string line; std::getline (list, line);)
    {
        const auto x = floatOfBits ((std::uint32_t) std::stoul (line, nullptr, 16));
        float estimate;
        EXPECT_FALSE (FastMath::tanhFromEstimate (x, estimate)) << line;
        const auto expected = reference (x);
        EXPECT_TRUE (sameDouble (FastMath::preciseTanh (x), expected)) << line;
        EXPECT_EQ (FastMath::tanh (x), (float) expected) << line;
        ++count;
    }

    EXPECT_EQ (count, 1564);
}

// The precise tanh over the whole float range, its ends and its special values.
TEST (PreciseTanh, GivesMpfrsDoubleAcrossTheFloats)
{
    MpfrTanh reference;
    std::vector<float> arguments { 0.0f,
                                   -0.0f,
                                   std::numeric_limits<float>::denorm_min(),
                                   -std::numeric_limits<float>::denorm_min(),
                                   std::numeric_limits<float>::min(),
                                   1.0e-20f,
                                   1.0e-4f,
                                   0.5f,
                                   1.0f,
                                   9.5f,
                                   -9.5f,
                                   18.7285f,
                                   19.99f,
                                   20.0f,
                                   20.01f,
                                   1.0e30f,
                                   std::numeric_limits<float>::max(),
                                   -std::numeric_limits<float>::max() };
    std::mt19937 random (20261214);

    for (int i = 0; i < 200000; ++i)
        if (const auto x = floatOfBits ((std::uint32_t) random()); x == x)
            arguments.push_back (x);

    for (const auto x : arguments)
        EXPECT_TRUE (sameDouble (FastMath::preciseTanh (x), reference (x))) << x;

    const auto infinity = std::numeric_limits<float>::infinity();
    EXPECT_EQ (FastMath::preciseTanh (infinity), 1.0);
    EXPECT_EQ (FastMath::preciseTanh (-infinity), -1.0);
    EXPECT_TRUE (std::isnan (FastMath::preciseTanh (std::numeric_limits<float>::quiet_NaN())));
}

// sinh and cosh of the diode clipper's Newton iteration (type 0) over the doubles it can meet and
// beyond, up to where they overflow.
TEST (PreciseHyperbolic, GivesMpfrsDoublesUpToTheOverflow)
{
    mpfr_t value;
    mpfr_init2 (value, 400);
    auto reference = [&value] (double x, int (*function) (mpfr_ptr, mpfr_srcptr, mpfr_rnd_t))
    {
        mpfr_set_d (value, x, MPFR_RNDN);
        function (value, value, MPFR_RNDN);
        return mpfr_get_d (value, MPFR_RNDN);
    };

    const auto infinity = std::numeric_limits<double>::infinity();
    std::vector<double> arguments { 0.0,  -0.0,  5e-324, 1e-300, 1e-10,  -1e-5,  0.5,   1.0,   39.99,
                                    40.0, 40.01, 700.0,  709.78, 710.47, 710.48, 711.0, -711.0 };
    std::mt19937_64 random (20261214);
    std::uniform_real_distribution<double> wide (-712.0, 712.0), narrow (-3.0, 3.0);

    for (int i = 0; i < 50000; ++i)
    {
        arguments.push_back (wide (random));
        arguments.push_back (narrow (random));
        arguments.push_back (std::ldexp (narrow (random), -(int) (random() % 60)));
    }

    // The quick stage, where it decides, and the whole evaluation (the series where it does not).
    int quick = 0;

    for (const auto x : arguments)
    {
        const auto expectedSinh = reference (x, mpfr_sinh), expectedCosh = reference (x, mpfr_cosh);
        double s, c;

        if (FastMath::quickSinhCosh (x, s, c))
        {
            ++quick;
            EXPECT_TRUE (sameDouble (s, expectedSinh)) << "quick " << x;
            EXPECT_TRUE (sameDouble (c, expectedCosh)) << "quick " << x;
        }

        FastMath::preciseSinhCosh (x, s, c);
        EXPECT_TRUE (sameDouble (s, expectedSinh)) << x;
        EXPECT_TRUE (sameDouble (c, expectedCosh)) << x;
    }

    // Both paths taken: most arguments quickly, a few hundred by the series.
    const auto all = (int) arguments.size();
    EXPECT_GT (quick, all * 9 / 10);
    EXPECT_LT (quick, all - 100);

    double s, c;
    FastMath::preciseSinhCosh (-infinity, s, c);
    EXPECT_EQ (s, -infinity);
    EXPECT_EQ (c, infinity);
    mpfr_clear (value);
}

namespace
{
// MPFR's correctly rounded value of a function of one or two doubles, or of a double base to a
// float power rounded to float.
class Mpfr
{
public:
    Mpfr()
    {
        mpfr_init2 (x, 400);
        mpfr_init2 (y, 400);
    }

    ~Mpfr()
    {
        mpfr_clear (x);
        mpfr_clear (y);
    }

    double operator() (int (*function) (mpfr_ptr, mpfr_srcptr, mpfr_rnd_t), double argument)
    {
        mpfr_set_d (x, argument, MPFR_RNDN);
        function (x, x, MPFR_RNDN);
        return mpfr_get_d (x, MPFR_RNDN);
    }

    float expOfFloat (float argument)
    {
        mpfr_set_flt (x, argument, MPFR_RNDN);
        mpfr_exp (x, x, MPFR_RNDN);
        return mpfr_get_flt (x, MPFR_RNDN);
    }

    double pow (double base, double exponent)
    {
        mpfr_set_d (x, base, MPFR_RNDN);
        mpfr_set_d (y, exponent, MPFR_RNDN);
        mpfr_pow (x, x, y, MPFR_RNDN);
        return mpfr_get_d (x, MPFR_RNDN);
    }

    float pow (double base, float exponent)
    {
        mpfr_set_d (x, base, MPFR_RNDN);
        mpfr_set_flt (y, exponent, MPFR_RNDN);
        mpfr_pow (x, x, y, MPFR_RNDN);
        return mpfr_get_flt (x, MPFR_RNDN);
    }

    double fourthPower (double base)
    {
        mpfr_set_d (x, base, MPFR_RNDN);
        mpfr_pow_ui (x, x, 4, MPFR_RNDN);
        return mpfr_get_d (x, MPFR_RNDN);
    }

private:
    mpfr_t x, y;
};

// Arguments: the given ones, then count drawn evenly from [lo, hi] and as many with exponents
// spread down to 2^-50 of that range's larger end.
std::vector<double> argumentsBetween (double lo, double hi, int count, std::vector<double> given = {})
{
    std::mt19937_64 random (20261215);
    std::uniform_real_distribution<double> even (lo, hi), unit (0.0, 1.0);

    for (int i = 0; i < count; ++i)
    {
        given.push_back (even (random));
        given.push_back (std::ldexp (even (random), -(int) (random() % 50)));
    }

    return given;
}

// Counts the arguments that a quick stage decides, so that a test can see both paths taken.
struct Paths
{
    int quick = 0, all = 0;

    // Counts one argument, and checks the quick result where the stage decided it.
    void check (bool decided, double quickResult, double expected, double x)
    {
        quick += decided ? 1 : 0;
        ++all;
        EXPECT_TRUE (!decided || sameDouble (quickResult, expected)) << "quick " << x;
    }

    // Most arguments quickly, and some by the series.
    void expectBoth() const
    {
        EXPECT_GT (quick, all * 9 / 10);
        EXPECT_LT (quick, all);
    }
};
} // namespace

// exp over the range the coefficients use and far beyond (gate time constants, smoother
// coefficients, the estimate's fallback), as a double and as a float.
TEST (PreciseExp, GivesMpfrsDoubleAndFloat)
{
    Mpfr mpfr;
    Paths paths;

    for (const auto x : argumentsBetween (-700.0, 700.0, 60000, { 0.0, -0.0, 1.0, -1.0, -1.0 / 8.82, 709.78, -708.3 }))
    {
        const auto expected = mpfr (mpfr_exp, x);
        double quick;
        const auto decided = FastMath::quickExp (x, quick);
        paths.check (decided, quick, expected, x);
        EXPECT_TRUE (sameDouble (FastMath::preciseExp (x), expected)) << x;
        const auto f = (float) (x / 8.0);
        EXPECT_EQ (FastMath::preciseExp (f), mpfr.expOfFloat (f)) << f;
    }

    paths.expectBoth();

    // The quick exponential of the per-sample Newton steps: within one ulp everywhere it is used.
    for (const auto x : argumentsBetween (-700.0, 700.0, 60000))
    {
        const auto expected = mpfr (mpfr_exp, x);
        const auto near = FastMath::nearExp (x);
        EXPECT_LE (std::abs (near - expected), std::nextafter (expected, 2.0 * expected) - expected) << x;
    }

    EXPECT_EQ (FastMath::preciseExp (800.0), std::numeric_limits<double>::infinity());
    EXPECT_EQ (FastMath::preciseExp (-800.0), 0.0);
    EXPECT_TRUE (std::isnan (FastMath::preciseExp (std::numeric_limits<double>::quiet_NaN())));
}

// tan over the filters' pre-warps (0 < x < pi / 2) and beyond, through the reduction by pi / 2.
TEST (PreciseTan, GivesMpfrsDouble)
{
    Mpfr mpfr;
    Paths paths;
    const auto halfPi = 1.5707963267948966;

    for (const auto x : argumentsBetween (0.0, halfPi, 60000, { 0.43 * 3.141592653589793, halfPi, -halfPi, 1e-300, -1e-8, 100.0, -2.5e5, 1e6 }))
    {
        const auto expected = mpfr (mpfr_tan, x);
        double quick;
        const auto decided = FastMath::quickTan (x, quick);
        paths.check (decided, quick, expected, x);
        EXPECT_TRUE (sameDouble (FastMath::preciseTan (x), expected)) << x;
    }

    for (const auto x : argumentsBetween (-1.0e5, 1.0e5, 20000))
        EXPECT_TRUE (sameDouble (FastMath::preciseTan (x), mpfr (mpfr_tan, x))) << x;

    paths.expectBoth();
    EXPECT_TRUE (sameDouble (FastMath::preciseTan (-0.0), -0.0));
}

// ln across the exponents and near 1, where the diode's series pair starts; x^4 as well.
TEST (PreciseLog, GivesMpfrsDouble)
{
    Mpfr mpfr;
    std::mt19937_64 random (20261216);
    std::uniform_real_distribution<double> unit (0.5, 1.0), near (-0.1, 0.1);
    std::vector<double> arguments {
        1.0, 2.0, 0.5, 10.0, 81.0, 3.4489799, 1e-12, 1e300, std::numeric_limits<double>::min(), std::numeric_limits<double>::max()
    };

    for (int i = 0; i < 30000; ++i)
    {
        arguments.push_back (std::ldexp (unit (random), (int) (random() % 2040) - 1020));
        arguments.push_back (1.0 + near (random));
        arguments.push_back (1.0 + std::ldexp (near (random), -(int) (random() % 48)));
    }

    for (const auto x : arguments)
    {
        EXPECT_TRUE (sameDouble (FastMath::preciseLog (x), mpfr (mpfr_log, x))) << x;

        const auto inRange = x < 1e75 && x > 1e-75; // x^4 normal
        EXPECT_TRUE (!inRange || sameDouble (FastMath::preciseFourthPower (x), mpfr.fourthPower (x))) << x;
    }
}

// The powers the controls ask for: gains in decibels (every hundredth of a decibel from -100 to
// +40, the whole powers of ten, 10^23 among them, which lies halfway between two doubles), the
// drive taper 81^DIST over the floats in [0, 1], the gate's curve over the control.
TEST (PrecisePow, GivesMpfrsDoubleAndFloat)
{
    Mpfr mpfr;
    const auto& ten = FastMath::logarithmOfTen();
    const FastMath::Logarithm eightyOne (81.0), curveBase (3.4489799);

    for (int hundredths = -10000; hundredths <= 4000; ++hundredths)
    {
        const auto y = hundredths / 100.0 / 20.0;
        EXPECT_TRUE (sameDouble (FastMath::precisePow (ten, y), mpfr.pow (10.0, y))) << y;
    }

    for (int n = -30; n <= 30; ++n)
        EXPECT_TRUE (sameDouble (FastMath::precisePow (ten, (double) n), mpfr.pow (10.0, (double) n))) << n;

    EXPECT_EQ (FastMath::precisePow (ten, 0.4f), mpfr.pow (10.0, 0.4f));
    EXPECT_EQ (FastMath::precisePow (ten, 23.0), 1e23);

    for (std::uint32_t bits = 0; bits <= 0x3f800000u; bits += 4099)
    {
        const auto dist = floatOfBits (bits);
        EXPECT_EQ (FastMath::precisePow (eightyOne, dist), mpfr.pow (81.0, dist)) << dist;
        EXPECT_TRUE (sameDouble (FastMath::precisePow (curveBase, (double) dist), mpfr.pow (3.4489799, (double) dist))) << dist;
    }

    for (const auto y : argumentsBetween (-300.0, 300.0, 30000))
        EXPECT_TRUE (sameDouble (FastMath::precisePow (ten, y), mpfr.pow (10.0, y))) << y;
}
