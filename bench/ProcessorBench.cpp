#include "TarnwickAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;

// The whole processor at 48 kHz stereo, block 256, pedal on; arguments: HQ, circuit type.
void processBlock (benchmark::State& state)
{
    TarnwickAudioProcessor processor (false);
    processor.prepareToPlay (rate, blockSize);
    processor.powerParam->setValueNotifyingHost (1.0f);
    processor.hqParam->setValueNotifyingHost ((float) state.range (0));
    processor.modsParam->setValueNotifyingHost ((float) state.range (1) / 7.0f);
    processor.compParam->setValueNotifyingHost (0.3f);

    juce::AudioBuffer<float> input (2, blockSize);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            input.setSample (c, i, 0.3f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 * i / rate));

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        buffer.makeCopyOf (input, true);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    const auto frames = (double) state.iterations() * blockSize;
    state.counters["ns/frame"] = benchmark::Counter (frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["realtime"] = benchmark::Counter (frames / rate, benchmark::Counter::kIsRate);
}

// Blocks in which MODS changes (arguments: HQ, and 1 to change the type every block or 0 to keep
// it), next to ordinary blocks: a type change must not make a block wait for table builds.
void typeChangeBlock (benchmark::State& state)
{
    TarnwickAudioProcessor processor (false);
    processor.prepareToPlay (rate, blockSize);
    processor.powerParam->setValueNotifyingHost (1.0f);
    processor.hqParam->setValueNotifyingHost ((float) state.range (0));

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    int block = 0;

    for (auto _ : state)
    {
        const auto type = state.range (1) != 0 ? 1 + (block++ % 7) : 4;
        processor.modsParam->setValueNotifyingHost ((float) type / 7.0f);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (c, i, 0.3f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 * i / rate));

        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.counters["us/block"] = benchmark::Counter ((double) state.iterations() * 1.0e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK (processBlock)->ArgNames ({ "hq", "type" })->ArgsProduct ({ { 0, 1 }, { 0, 1 } });
BENCHMARK (typeChangeBlock)->ArgNames ({ "hq", "changing" })->ArgsProduct ({ { 0, 1 }, { 0, 1 } });
