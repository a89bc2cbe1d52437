// Runs one circuit type's block path over a generated take, for counting the instructions it
// executes (scripts/count-instructions). A negative type only generates the take, so that the
// generation's own instructions can be taken away.
//
//   tarnwick-block-run TYPE RATE SAMPLES baseline|avx2|avx512

#include "DSP/CircuitModel.h"
#include "DSP/Pi.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

int main (int argc, char** argv)
{
    if (argc != 5)
    {
        std::fprintf (stderr, "usage: %s TYPE RATE SAMPLES baseline|avx2|avx512\n", argv[0]);
        return 2;
    }

    const auto type = std::atoi (argv[1]);
    const auto rate = std::atof (argv[2]);
    const auto numSamples = std::atoi (argv[3]);
    auto set = CircuitModel::InstructionSet::baseline;

    if (std::strcmp (argv[4], "avx2") == 0)
        set = CircuitModel::InstructionSet::avx2;
    else if (std::strcmp (argv[4], "avx512") == 0)
        set = CircuitModel::InstructionSet::avx512;

    if (!CircuitModel::isSupported (set))
    {
        std::fprintf (stderr, "%s: this processor cannot run %s\n", argv[0], CircuitModel::instructionSetName (set));
        return 1;
    }

    CircuitModel::useInstructionSet (set);
    CircuitModel model;
    model.prepareTables (rate);
    model.prepare (rate);
    model.setCircuitType (type < 0 ? 1 : type);
    model.setControls (0.5f, 0.7f, 0.5f);
    model.clearStates();

    constexpr int blockSize = 512;
    std::vector<float> block (blockSize);
    double phase = 0.0;
    float kept = 0.0f;

    for (int done = 0; done < numSamples; done += blockSize)
    {
        for (auto& sample : block)
        {
            sample = (float) (0.4 * std::sin (phase) + 0.1 * std::sin (3.1 * phase));
            phase += 2.0 * Dsp::pi * 110.0 / rate;
        }

        if (type >= 0)
            model.processBlock (block.data(), blockSize, 1.0f, 1.0f);

        kept += block[7];
    }

    // Printed, so that the compiler keeps the work.
    std::printf ("%g\n", (double) kept);
    return 0;
}
