// The lanes are vectors wider than the baseline's registers, passed between inlined functions;
// the compiler's note that such a passing differs between instruction sets concerns no call here.
#pragma GCC diagnostic ignored "-Wpsabi"

#include "CircuitChain.h"
#include "StageLanes.h"

#include <atomic>

// The block path: the instruction-set choice and the pipelined chain in vector lanes. The
// instruction sets beyond the baseline are x86-64's; elsewhere the baseline path runs.
#if defined(__x86_64__) || defined(__i386__)
#define TARNWICK_X86 1
#else
#define TARNWICK_X86 0
#endif

namespace
{
std::atomic<int> chosenInstructionSet { -1 };
} // namespace

CircuitModel::InstructionSet CircuitModel::bestInstructionSet() noexcept
{
#if TARNWICK_X86
    return __builtin_cpu_supports ("avx512f")                                  ? InstructionSet::avx512
           : __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma") ? InstructionSet::avx2
                                                                               : InstructionSet::baseline;
#else
    return InstructionSet::baseline;
#endif
}

void CircuitModel::useInstructionSet (InstructionSet set) noexcept { chosenInstructionSet = (int) set; }

CircuitModel::InstructionSet CircuitModel::instructionSet() noexcept
{
    if (const auto chosen = chosenInstructionSet.load (std::memory_order_relaxed); chosen >= 0)
        return (InstructionSet) chosen;

    static const auto best = bestInstructionSet();
    return best;
}

template <int numChannels>
void CircuitModel::processChains (CircuitModel* const* models, float* const* samples, int numSamples, float gainIn, float gainOut) noexcept
{
    switch (instructionSet())
    {
#if TARNWICK_X86
        case InstructionSet::avx512:
            processChainsAvx512<numChannels> (models, samples, numSamples, gainIn, gainOut);
            break;
        case InstructionSet::avx2:
            processChainsAvx2<numChannels> (models, samples, numSamples, gainIn, gainOut);
            break;
#else
        case InstructionSet::avx512:
        case InstructionSet::avx2:
#endif
        case InstructionSet::baseline:
            processChainsBaseline<numChannels> (models, samples, numSamples, gainIn, gainOut);
            break;
    }
}

void CircuitModel::processBlock (float* samples, int numSamples, float gainIn, float gainOut) noexcept
{
    if (useDefaultModel)
    {
        defaultCircuit.processBlock (samples, numSamples, gainIn, gainOut);
        return;
    }

    CircuitModel* const models[] = { this };
    processChains<1> (models, &samples, numSamples, gainIn, gainOut);
}

void CircuitModel::processBlockPair (
    CircuitModel& left, CircuitModel& right, float* leftSamples, float* rightSamples, int numSamples, float gainIn, float gainOut) noexcept
{
    if (left.useDefaultModel || right.useDefaultModel)
    {
        left.processBlock (leftSamples, numSamples, gainIn, gainOut);
        right.processBlock (rightSamples, numSamples, gainIn, gainOut);
        return;
    }

    CircuitModel* const models[] = { &left, &right };
    float* const samples[] = { leftSamples, rightSamples };
    processChains<2> (models, samples, numSamples, gainIn, gainOut);
}

#if TARNWICK_X86
template <int numChannels>
__attribute__ ((target ("avx512f"))) void
CircuitModel::processChainsAvx512 (CircuitModel* const* models, float* const* samples, int numSamples, float gainIn, float gainOut) noexcept
{
    processChainLanes<numChannels> (models, samples, numSamples, gainIn, gainOut);
}

template <int numChannels>
__attribute__ ((target ("avx2,fma"))) void
CircuitModel::processChainsAvx2 (CircuitModel* const* models, float* const* samples, int numSamples, float gainIn, float gainOut) noexcept
{
    processChainLanes<numChannels> (models, samples, numSamples, gainIn, gainOut);
}

#endif

template <int numChannels>
void CircuitModel::processChainsBaseline (CircuitModel* const* models, float* const* samples, int numSamples, float gainIn, float gainOut) noexcept
{
    processChainLanes<numChannels> (models, samples, numSamples, gainIn, gainOut);
}

template <int numChannels>
inline __attribute__ ((always_inline)) void
CircuitModel::processChainLanes (CircuitModel* const* models, float* const* samples, int numSamples, float gainIn, float gainOut) noexcept
{
    // Ten tanh stages per channel, in lane order, with the chain step each belongs to. Step j
    // works on sample t - j at time step t, from what step j - 1 left at time step t - 1, so
    // the stages of a time step are independent of each other, in one channel and across
    // channels, and run side by side: one channel in vectors of 8 + 2 lanes, a pair in 16 + 4,
    // so that few lanes idle (tanh runs in double: 4 lanes fill a 256-bit register).
    constexpr int stagesPerChannel = 10;
    constexpr int stepOfStage[stagesPerChannel] = { 0, 1, 2, 3, 5, 6, 8, 9, 10, 10 };
    constexpr int lowLanes = numChannels == 2 ? 16 : 8;
    constexpr int highLanes = numChannels == 2 ? 4 : 2;
    constexpr int numLanes = lowLanes + highLanes;
    static_assert (numLanes >= numChannels * stagesPerChannel);
    using Low = StageLanes<lowLanes>;
    using High = StageLanes<highLanes>;

    typename Low::Floats gLow {}, sLow {};
    typename Low::Ints stepLow {};
    typename High::Floats gHigh {}, sHigh {};
    typename High::Ints stepHigh {};

    const auto setLane = [] (auto& low, auto& high, int lane, auto value)
    {
        if (lane < lowLanes)
            low[lane] = value;
        else
            high[lane - lowLanes] = value;
    };

    for (int lane = 0; lane < numLanes; ++lane)
        setLane (stepLow, stepHigh, lane, -1000);

    Stage* stages[(size_t) numChannels][stagesPerChannel];

    for (int c = 0; c < numChannels; ++c)
    {
        auto& m = *models[c];
        Stage* const channelStages[] = { &m.stageOf<0>(), &m.stageOf<1>(), &m.stageOf<2>(), &m.stageOf<3>(), &m.stageOf<5>(),
                                         &m.stageOf<6>(), &m.stageOf<8>(), &m.stageOf<9>(), &m.toneLowStage, &m.toneHighStage };

        for (int k = 0; k < stagesPerChannel; ++k)
        {
            const auto lane = c * stagesPerChannel + k;
            stages[c][k] = channelStages[k];
            setLane (gLow, gHigh, lane, channelStages[k]->g);
            setLane (sLow, sHigh, lane, channelStages[k]->s);
            setLane (stepLow, stepHigh, lane, stepOfStage[k]);
        }
    }

    float carry[(size_t) numChannels][numChainSteps] {};
    constexpr auto last = numChainSteps - 1;

    for (int t = 0; t < numSamples + last; ++t)
    {
        const auto stepActive = [t, numSamples] (int step) { return t - step >= 0 && t - step < numSamples; };

        typename Low::Floats uLow {};
        typename High::Floats uHigh {};
        float first[(size_t) numChannels];

        for (int c = 0; c < numChannels; ++c)
        {
            const auto* k = carry[c];
            const auto lane = c * stagesPerChannel;
            first[c] = t < numSamples ? models[c]->scaledInput (samples[c][t] * gainIn) : 0.0f;
            const float inputs[stagesPerChannel] = { first[c], k[0], k[1], k[2], k[4], k[5], k[7], k[8], k[9], k[9] };

            for (int j = 0; j < stagesPerChannel; ++j)
                setLane (uLow, uHigh, lane + j, inputs[j]);
        }

        const auto sampleOfLow = t - stepLow;
        const auto yLow = Low::lowpass (uLow, gLow, sLow, (sampleOfLow >= 0) & (sampleOfLow < numSamples));
        const auto sampleOfHigh = t - stepHigh;
        const auto yHigh = High::lowpass (uHigh, gHigh, sHigh, (sampleOfHigh >= 0) & (sampleOfHigh < numSamples));

        for (int c = 0; c < numChannels; ++c)
        {
            auto& m = *models[c];
            auto* k = carry[c];
            float y[stagesPerChannel];

            for (int j = 0; j < stagesPerChannel; ++j)
            {
                const auto lane = c * stagesPerChannel + j;
                y[j] = lane < lowLanes ? yLow[lane] : yHigh[lane - lowLanes];
            }

            // The steps without a tanh stage: the op-amp clipper and the diode clipper.
            const auto opamp = stepActive (4) ? m.chainStep<QuickTanh, 4> (k[3]) : 0.0f;
            const auto diodes = stepActive (7) ? m.chainStep<QuickTanh, 7> (k[6]) : 0.0f;

            // Every other step finishes as the per-sample chain finishes it.
            k[10] = m.toneOutput (y[8], k[9] - y[9]);
            k[9] = m.stepOutput<9> (k[8], y[7]);
            k[8] = m.stepOutput<8> (k[7], y[6]);
            k[7] = diodes;
            k[6] = m.stepOutput<6> (k[5], y[5]);
            k[5] = m.stepOutput<5> (k[4], y[4]);
            k[4] = opamp;
            k[3] = m.stepOutput<3> (k[2], y[3]);
            k[2] = m.stepOutput<2> (k[1], y[2]);
            k[1] = m.stepOutput<1> (k[0], y[1]);
            k[0] = m.stepOutput<0> (first[c], y[0]);

            if (t >= last)
                samples[c][t - last] = k[last] * gainOut;
        }
    }

    for (int c = 0; c < numChannels; ++c)
    {
        for (int j = 0; j < stagesPerChannel; ++j)
        {
            const auto lane = c * stagesPerChannel + j;
            stages[c][j]->s = lane < lowLanes ? sLow[lane] : sHigh[lane - lowLanes];
        }
    }
}
