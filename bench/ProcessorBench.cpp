#include "TarnwickAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>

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

void fillSine (juce::AudioBuffer<float>& buffer, long& t)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i, ++t)
        for (int c = 0; c < 2; ++c)
            buffer.setSample (c, i, 0.3f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 * (double) t / rate));
}

// The one block in which HQ switches (argument: the type), timed alone: the switch crossfades
// from the previous rate's circuits, so this block runs both; compare with processBlock.
void hqSwitchBlock (benchmark::State& state)
{
    TarnwickAudioProcessor processor (false);
    processor.prepareToPlay (rate, blockSize);
    processor.powerParam->setValueNotifyingHost (1.0f);
    processor.modsParam->setValueNotifyingHost ((float) state.range (0) / 7.0f);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    long t = 0;
    auto hq = false;

    for (auto _ : state)
    {
        // Past the previous switch's crossfade, untimed.
        for (int b = 0; b < 8; ++b)
        {
            fillSine (buffer, t);
            processor.processBlock (buffer, midi);
        }

        hq = !hq;
        processor.hqParam->setValueNotifyingHost (hq ? 1.0f : 0.0f);
        fillSine (buffer, t);

        const auto start = std::chrono::steady_clock::now();
        processor.processBlock (buffer, midi);
        state.SetIterationTime (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
}

// prepareToPlay of an instance alone (argument 0: it builds the circuit tables for the rate) and
// beside another instance at the same rate (argument 1: it shares that instance's tables).
void prepareInstance (benchmark::State& state)
{
    std::unique_ptr<TarnwickAudioProcessor> other;

    if (state.range (0) != 0)
    {
        other = std::make_unique<TarnwickAudioProcessor> (false);
        other->prepareToPlay (rate, blockSize);
    }

    for (auto _ : state)
    {
        TarnwickAudioProcessor processor (false);
        const auto start = std::chrono::steady_clock::now();
        processor.prepareToPlay (rate, blockSize);
        state.SetIterationTime (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
    }
}
} // namespace

BENCHMARK (hqSwitchBlock)->ArgName ("type")->Arg (0)->Arg (4)->UseManualTime()->Iterations (400)->Unit (benchmark::kMicrosecond);
BENCHMARK (prepareInstance)->ArgName ("beside another")->Arg (0)->Arg (1)->UseManualTime()->Iterations (20)->Unit (benchmark::kMillisecond);
BENCHMARK (processBlock)->ArgNames ({ "hq", "type" })->ArgsProduct ({ { 0, 1 }, { 0, 1 } });
BENCHMARK (typeChangeBlock)->ArgNames ({ "hq", "changing" })->ArgsProduct ({ { 0, 1 }, { 0, 1 } });
