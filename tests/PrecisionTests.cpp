// The results the C library used to give, now computed by our own code, against MPFR's correctly
// rounded values: they must not depend on the platform's C library.

#include "FastTanh.h"
#include "PreciseHyperbolic.h"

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
