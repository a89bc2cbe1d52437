// The lanes are vectors wider than the baseline's registers, passed between inlined functions;
// the compiler's note that such a passing differs between instruction sets concerns no call here.
#pragma GCC diagnostic ignored "-Wpsabi"

#include "Architecture.h"
#include "CircuitChain.h"
#include "StageLanes.h"

#include <atomic>

// The block path: the instruction-set choice and the pipelined chain in vector lanes.

namespace
{
std::atomic<int> chosenInstructionSet { -1 };
} // namespace

bool CircuitModel::isSupported (InstructionSet set) noexcept
{
    switch (set)
    {
        case InstructionSet::baseline:
            return true;
#if TARNWICK_X86
        case InstructionSet::avx2:
            return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
        case InstructionSet::avx512:
            return __builtin_cpu_supports ("avx512f");
#else
        case InstructionSet::avx2:
        case InstructionSet::avx512:
            return false;
#endif
    }

    return false;
}

CircuitModel::InstructionSet CircuitModel::bestInstructionSet() noexcept
{
    for (const auto set : { InstructionSet::avx512, InstructionSet::avx2 })
        if (isSupported (set))
            return set;

    return InstructionSet::baseline;
}

const char* CircuitModel::instructionSetName (InstructionSet set) noexcept
{
    switch (set)
    {
        case InstructionSet::avx2:
            return "AVX2";
        case InstructionSet::avx512:
            return "AVX512";
        case InstructionSet::baseline:
            break;
    }

    return "baseline";
}

void CircuitModel::useInstructionSet (InstructionSet set) noexcept { chosenInstructionSet = (int) set; }

CircuitModel::InstructionSet CircuitModel::instructionSet() noexcept
{
    if (const auto chosen = chosenInstructionSet.load (std::memory_order_relaxed); chosen >= 0)
        return (InstructionSet) chosen;

    static const auto best = bestInstructionSet();
    return best;
}

void CircuitModel::chainBlock (float* samples, int numSamples, float gainIn, float gainOut) noexcept
{
    switch (instructionSet())
    {
#if TARNWICK_X86
        case InstructionSet::avx512:
            chainBlockAvx512 (samples, numSamples, gainIn, gainOut);
            break;
        case InstructionSet::avx2:
            chainBlockAvx2 (samples, numSamples, gainIn, gainOut);
            break;
#else
        case InstructionSet::avx512:
        case InstructionSet::avx2:
#endif
        case InstructionSet::baseline:
            chainBlockBaseline (samples, numSamples, gainIn, gainOut);
            break;
    }
}

void CircuitModel::processBlock (float* samples, int numSamples, float gainIn, float gainOut) noexcept
{
    if (useDefaultModel)
        defaultCircuit.processBlock (samples, numSamples, gainIn, gainOut);
    else
        chainBlock (samples, numSamples, gainIn, gainOut);
}

void CircuitModel::processBlockPair (
    CircuitModel& left, CircuitModel& right, float* leftSamples, float* rightSamples, int numSamples, float gainIn, float gainOut) noexcept
{
    if (left.useDefaultModel && right.useDefaultModel)
        return DefaultCircuit::processBlockPair (left.defaultCircuit, right.defaultCircuit, leftSamples, rightSamples, numSamples, gainIn, gainOut);

    left.processBlock (leftSamples, numSamples, gainIn, gainOut);
    right.processBlock (rightSamples, numSamples, gainIn, gainOut);
}

#if TARNWICK_X86
__attribute__ ((target ("avx512f"))) void CircuitModel::chainBlockAvx512 (float* samples, int numSamples, float gainIn, float gainOut) noexcept
{
    chainBlockLanes (samples, numSamples, gainIn, gainOut);
}

__attribute__ ((target ("avx2,fma"))) void CircuitModel::chainBlockAvx2 (float* samples, int numSamples, float gainIn, float gainOut) noexcept
{
    chainBlockLanes (samples, numSamples, gainIn, gainOut);
}
#endif

void CircuitModel::chainBlockBaseline (float* samples, int numSamples, float gainIn, float gainOut) noexcept
{
    chainBlockLanes (samples, numSamples, gainIn, gainOut);
}

inline __attribute__ ((always_inline)) void CircuitModel::chainBlockLanes (float* samples, int numSamples, float gainIn, float gainOut) noexcept
{
    // The ten tanh stages, in lane order, with the chain step each belongs to. Step j works on
    // sample t - j at time step t, from what step j - 1 left at time step t - 1, so the stages of
    // a time step are independent of each other and run side by side in vectors of 8 + 2 lanes
    // (tanh runs in double: 4 lanes fill a 256-bit register). The two tone stages are the two
    // high lanes.
    constexpr int numStages = 10, lowLanes = 8, highLanes = 2;
    constexpr int stepOfStage[numStages] = { 0, 1, 2, 3, 5, 6, 8, 9, 10, 10 };
    using Low = StageLanes<lowLanes>;
    using High = StageLanes<highLanes>;

    Stage* const stages[] = { &stageOf<0>(), &stageOf<1>(), &stageOf<2>(), &stageOf<3>(), &stageOf<5>(),
                              &stageOf<6>(), &stageOf<8>(), &stageOf<9>(), &toneLowStage, &toneHighStage };

    const auto setLane = [] (auto& low, auto& high, int lane, auto value)
    {
        if (lane < lowLanes)
            low[lane] = value;
        else
            high[lane - lowLanes] = value;
    };

    const auto laneOf = [] (const auto& low, const auto& high, int lane) { return lane < lowLanes ? low[lane] : high[lane - lowLanes]; };

    // Per lane: the stage's coefficient and state and its step; for the low lanes (the tone
    // stack finishes in scalars) what the step makes of its input and its low-pass (stepOutput,
    // lane by lane): the low-pass itself, or the high-pass scaled in double (by 1 in most steps,
    // which leaves every float as it is).
    typename Low::Floats gLow, sLow;
    typename High::Floats gHigh, sHigh;
    typename Low::Ints stepLow, passLow;
    typename High::Ints stepHigh;
    typename Low::Doubles scaleLow;

    for (int lane = 0; lane < numStages; ++lane)
    {
        const auto step = stepOfStage[lane];
        setLane (gLow, gHigh, lane, stages[lane]->g);
        setLane (sLow, sHigh, lane, stages[lane]->s);
        setLane (stepLow, stepHigh, lane, step);

        if (lane < lowLanes)
        {
            passLow[lane] = passesLowpass (step) ? -1 : 0;
            scaleLow[lane] = stepScale (step);
        }
    }

    const auto stepOutputs = [&](typename Low::Floats u, typename Low::Floats y) __attribute__ ((always_inline))
    {
        const typename Low::Floats chosen = passLow != 0 ? y : u - y;
        return __builtin_convertvector(__builtin_convertvector(chosen, typename Low::Doubles) * scaleLow, typename Low::Floats);
    };

    // Each lane's input at the next time step is the output of the lane before it in the chain
    // (the permutation below); the two tone stages both take the last clipping stage's. The
    // first stage takes a new sample and the stages behind the op-amp and the diode clippers
    // take those (their lanes' permuted values are replaced).
    static_assert (lowLanes == 8 && stepOfStage[4] == 5 && stepOfStage[6] == 8);
    typename Low::Floats uLow {};
    typename High::Floats uHigh {};
    float opampInput = 0.0f, diodeInput = 0.0f;
    constexpr auto last = numChainSteps - 1;

    if (numSamples > 0)
        uLow[0] = scaledInput (samples[0] * gainIn);

    for (int t = 0; t < numSamples + last; ++t)
    {
        const auto stepActive = [t, numSamples] (int step) { return t - step >= 0 && t - step < numSamples; };

        const auto sampleOfLow = t - stepLow;
        const auto yLow = Low::lowpass (uLow, gLow, sLow, (sampleOfLow >= 0) & (sampleOfLow < numSamples));
        const auto sampleOfHigh = t - stepHigh;
        const auto yHigh = High::lowpass (uHigh, gHigh, sHigh, (sampleOfHigh >= 0) & (sampleOfHigh < numSamples));
        const auto outLow = stepOutputs (uLow, yLow);

        // The steps without a tanh stage, the op-amp clipper and the diode clipper, on what the
        // stages before them gave at the last time step.
        const auto opamp = stepActive (4) ? chainStep<QuickTanh, 4> (opampInput) : 0.0f;
        const auto diodes = stepActive (7) ? chainStep<QuickTanh, 7> (diodeInput) : 0.0f;
        opampInput = outLow[3];
        diodeInput = outLow[5];

        // The tone stack finishes as the per-sample chain finishes it.
        const auto out = toneOutput (yHigh[0], uHigh[0] - yHigh[1]);

        if (t >= last)
            samples[t - last] = out * gainOut;

        uLow = __builtin_shufflevector (outLow, outLow, 0, 0, 1, 2, 4, 4, 6, 6);
        uLow[0] = t + 1 < numSamples ? scaledInput (samples[t + 1] * gainIn) : 0.0f;
        uLow[4] = opamp;
        uLow[6] = diodes;
        uHigh = typename High::Floats {} + outLow[lowLanes - 1];
    }

    for (int lane = 0; lane < numStages; ++lane)
        stages[lane]->s = laneOf (sLow, sHigh, lane);
}
