#include "DSP/FastExp.h"
#include "DSP/FastTanh.h"
#include "DSP/StageLanes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <vector>

// The lanes are vectors wider than the baseline's registers, passed between inlined functions.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace
{
float fromBits (std::uint32_t bits)
{
    float x;
    std::memcpy (&x, &bits, sizeof (x));
    return x;
}

std::uint32_t toBits (float x)
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    return bits;
}

// The arguments whose float the estimate leaves to the library, as tarnwick-tanh-check found
// them over every float.
std::vector<std::uint32_t> undecidedArguments()
{
    std::ifstream file (TARNWICK_TESTS_DIR "/data/tanh-undecided.txt");
    std::vector<std::uint32_t> bits;

    for (std::string line; std::getline (file, line);)
        if (!line.empty())
            bits.push_back ((std::uint32_t) std::stoul (line, nullptr, 16));

    return bits;
}
} // namespace

// The fast tanh, per sample and in lanes, gives the library's double tanh rounded to float: on
// every argument the estimate cannot decide, on millions of arguments where the circuit lives
// and on random bit patterns (NaNs, infinities, zeros and subnormals included).
TEST (FastTanh, IsTheLibrarysTanhRoundedToFloat)
{
    auto arguments = undecidedArguments();
    ASSERT_GT (arguments.size(), 100u);
    const auto numUndecided = arguments.size();

    for (const float special : { 0.0f, -0.0f, 1.0e-45f, -1.0e-45f, 1.0e-4f, 9.5f, -9.5f, 1.0e30f, INFINITY, -INFINITY, NAN, -NAN })
        arguments.push_back (toBits (special));

    std::mt19937 random (20261213);
    std::uniform_real_distribution<float> circuitRange (-12.0f, 12.0f);

    for (int i = 0; i < 2'000'000; ++i)
        arguments.push_back (toBits (circuitRange (random)));

    for (int i = 0; i < 2'000'000; ++i)
        arguments.push_back ((std::uint32_t) random());

    while (arguments.size() % 16 != 0)
        arguments.push_back (0);

    size_t undecided = 0, differences = 0;

    for (size_t i = 0; i < arguments.size(); i += 16)
    {
        StageLanes<16>::Floats x;
        for (int lane = 0; lane < 16; ++lane)
            x[lane] = fromBits (arguments[i + (size_t) lane]);

        const auto lanes = StageLanes<16>::tanh (x);

        for (int lane = 0; lane < 16; ++lane)
        {
            const auto expected = toBits (FastMath::roundedTanh (x[lane]));
            float estimate;
            if (!FastMath::tanhFromEstimate (x[lane], estimate))
                ++undecided;

            if (toBits (FastMath::tanh (x[lane])) != expected || toBits (lanes[lane]) != expected)
            {
                ++differences;
                ADD_FAILURE() << "tanh of the float with bits " << std::hex << arguments[i + (size_t) lane];
            }
        }
    }

    EXPECT_EQ (differences, 0u);
    EXPECT_GE (undecided, numUndecided);
}

// The gate's exponential gives the library's exp rounded to float: on every time constant the
// estimate cannot decide (as tarnwick-tanh-check --gate found them at its rates), on time
// constants across the gate's range at common and odd rates, and on arguments outside the
// estimate's interval, where the library answers.
TEST (FastExp, IsTheLibrarysExpRoundedToFloat)
{
    std::vector<double> arguments;
    std::ifstream file (TARNWICK_TESTS_DIR "/data/gate-exp-undecided.txt");
    double rate;
    std::string bits;

    while (file >> rate >> bits)
        arguments.push_back (-1.0 / ((double) fromBits ((std::uint32_t) std::stoul (bits, nullptr, 16)) * rate * 0.001));

    const auto numUndecided = arguments.size();
    ASSERT_GT (numUndecided, 10u);

    std::mt19937 random (20261213);
    std::uniform_real_distribution<float> logMs (std::log (3.0f), std::log (1.0e6f));

    for (const auto r : { 100.0, 1000.0, 8000.0, 44100.0, 48000.0, 61234.5, 96000.0, 192000.0, 768000.0 })
        for (int i = 0; i < 200'000; ++i)
            arguments.push_back (-1.0 / ((double) std::exp (logMs (random)) * r * 0.001));

    std::uniform_real_distribution<double> around (-3.0, 1.0);
    for (int i = 0; i < 200'000; ++i)
        arguments.push_back (around (random));

    const auto infinity = std::numeric_limits<double>::infinity();
    for (const double special : { 0.0, -0.0, -1.0, std::nextafter (-1.0, -2.0), -1.0e-300, 1.0e-300, -745.2, infinity, -infinity, (double) NAN })
        arguments.push_back (special);

    size_t undecided = 0, differences = 0;

    for (const auto z : arguments)
    {
        float estimate;
        if (!FastMath::expFromEstimate (z, estimate))
            ++undecided;

        const auto expected = FastMath::roundedExp (z);
        if (toBits (FastMath::exp (z)) != toBits (expected))
        {
            ++differences;
            ADD_FAILURE() << "exp of " << std::hexfloat << z;
        }
    }

    EXPECT_EQ (differences, 0u);
    EXPECT_GE (undecided, numUndecided);
}
