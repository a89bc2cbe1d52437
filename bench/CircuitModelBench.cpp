/*
 * Times the circuit model sample by sample, in blocks of one or two channels, and in its set-up
 * calls. The sample and block runs configure their models once, then cycle through one second of
 * generated signal, so the models carry their state from one iteration to the next. The block runs
 * also report the arithmetic floor for the same type and rate beside their own cost.
 */
#include "ArithmeticFloor.h"
#include "DSP/CircuitModel.h"
#include "support/GuitarSignal.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace
{
// The control settings match those FloorBench.cpp counts Newton steps with; change both together,
// or the floor describes another operating point.
void configure (CircuitModel& model, double rate, int type)
{
    model.prepare (rate);
    model.setCircuitType (type);
    model.setControls (0.5f, 0.7f, 0.5f);
}

// One channel of the circuit on a guitar-like take, sample by sample: the fast path, or the
// faithful model it is held to. Arguments: circuit type, processing rate.
template <bool faithful>
void processSampleWith (benchmark::State& state)
{
    const auto rate = (double) state.range (1);
    const auto input = makeGuitarSignal (rate, (int) rate);

    CircuitModel model;
    configure (model, rate, (int) state.range (0));

    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (faithful ? model.processSampleFaithful (input[i]) : model.processSample (input[i]));
        i = (i + 1 == input.size()) ? 0 : i + 1;
    }

    // Time per iteration: 2,000,000 samples in 0.1 s give 5e-8 s, or 50 ns.
    state.counters["ns/sample"] = benchmark::Counter ((double) state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["realtime"] = benchmark::Counter ((double) state.iterations() / rate, benchmark::Counter::kIsRate);
}

void processSampleFaithful (benchmark::State& state) { processSampleWith<true> (state); }
void processSample (benchmark::State& state) { processSampleWith<false> (state); }

// What the processor runs: blocks of 256 samples through the pipelined chain, of one channel
// or of a stereo pair (ns per sample and channel). Arguments: circuit type, processing rate.
template <int numChannels>
void processBlocks (benchmark::State& state)
{
    const auto rate = (double) state.range (1);
    const auto take = makeGuitarSignal (rate, (int) rate);
    std::vector<float> blocks[(size_t) numChannels];

    CircuitModel models[(size_t) numChannels];
    for (int c = 0; c < numChannels; ++c)
    {
        configure (models[c], rate, (int) state.range (0));
        blocks[c].resize (256);
    }

    const auto size = blocks[0].size();
    size_t position = 0;
    for (auto _ : state)
    {
        // The block calls overwrite their buffers, so each iteration copies fresh input in;
        // otherwise the circuit would process its own output. The copy is part of the measured
        // time.
        for (auto& block : blocks)
            std::copy (take.begin() + (long) position, take.begin() + (long) (position + size), block.begin());

        if constexpr (numChannels == 2)
            CircuitModel::processBlockPair (models[0], models[1], blocks[0].data(), blocks[1].data(), (int) size, 1.0f, 1.0f);
        else
            models[0].processBlock (blocks[0].data(), (int) size, 1.0f, 1.0f);

        benchmark::DoNotOptimize (blocks[0].data());
        // Starts again once a further whole block would not fit: with 48000 samples the last start
        // is 47616, since 47616 + 512 exceeds 48000, and the final 128 samples are not used.
        position = position + 2 * size > take.size() ? 0 : position + size;
    }

    state.counters["ns/sample"] =
        benchmark::Counter ((double) state.iterations() * (double) size * numChannels, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Measured after the timed loop, so the floor's own runs do not add to this benchmark's time.
    state.counters["floor ns"] = arithmeticFloorNanoseconds ((int) state.range (0), rate);
}

void processBlock (benchmark::State& state) { processBlocks<1> (state); }
void processBlockPair (benchmark::State& state) { processBlocks<2> (state); }

void setCircuitType (benchmark::State& state)
{
    CircuitModel model;
    model.prepare (48000.0);
    int type = 0;

    for (auto _ : state)
    {
        // Each iteration moves on to the next type, so the figure is a mean over the types.
        model.setCircuitType (type);
        type = (type + 1) % CircuitModel::numTypes;
    }
}

void prepare (benchmark::State& state)
{
    CircuitModel model;

    for (auto _ : state)
        model.prepare (48000.0);
}
} // namespace

BENCHMARK (processSampleFaithful)->ArgNames ({ "type", "rate" })->ArgsProduct ({ { 0, 1, 2, 3, 4, 5, 6, 7 }, { 48000, 96000 } });
BENCHMARK (processSample)->ArgNames ({ "type", "rate" })->ArgsProduct ({ { 0, 1, 2, 3, 4, 5, 6, 7 }, { 48000, 96000 } });
BENCHMARK (processBlock)->ArgNames ({ "type", "rate" })->ArgsProduct ({ { 0, 1, 2, 3, 4, 5, 6, 7 }, { 48000, 96000 } });
BENCHMARK (processBlockPair)->ArgNames ({ "type", "rate" })->ArgsProduct ({ { 0, 1, 2, 3, 4, 5, 6, 7 }, { 48000, 96000 } });
BENCHMARK (setCircuitType)->Unit (benchmark::kMicrosecond);
BENCHMARK (prepare)->Unit (benchmark::kMicrosecond);
