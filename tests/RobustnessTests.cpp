// What upstream plug-ins, broken files and hosts can hand the pedal: non-finite and subnormal
// samples, odd rates, blocks larger than prepared, resets between blocks. The pedal never
// crashes, never sends a non-finite or subnormal sample on, and never falls silent for good.
#include "DSP/Pi.h"
#include "TarnwickAudioProcessor.h"
#include "support/AllocationCounter.h"
#include "support/ProcessInBlocks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using Dsp::pi;

struct Setting
{
    int type;
    bool hq, mono;
};

std::string describe (const Setting& s) { return "type " + std::to_string (s.type) + (s.hq ? " HQ" : "") + (s.mono ? " mono" : " stereo"); }

std::unique_ptr<TarnwickAudioProcessor> makePedal (const Setting& s, double rate, int maxBlock, float comp = 0.0f)
{
    auto pedal = std::make_unique<TarnwickAudioProcessor> (false);

    if (s.mono)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::mono());
        layout.outputBuses.add (juce::AudioChannelSet::mono());
        pedal->setBusesLayout (layout);
    }

    pedal->prepareToPlay (rate, maxBlock);
    pedal->powerParam->setValueNotifyingHost (1.0f);
    pedal->modsParam->setValueNotifyingHost (pedal->modsParam->range.convertTo0to1 ((float) s.type));
    pedal->hqParam->setValueNotifyingHost (s.hq ? 1.0f : 0.0f);
    pedal->distParam->setValueNotifyingHost (0.7f);
    pedal->compParam->setValueNotifyingHost (comp);
    return pedal;
}

// A sine that keeps its phase from block to block.
struct Sine
{
    double rate, frequency = 220.0;
    float amplitude = 0.3f;
    long position = 0;

    void fill (juce::AudioBuffer<float>& buffer)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i, ++position)
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                buffer.setSample (c, i, amplitude * (float) std::sin (2.0 * pi * frequency * (double) position / rate));
    }
};

struct Damage
{
    const char* name;
    float value;
    bool resets;
};

const Damage damages[] = {
    { "NaN", std::numeric_limits<float>::quiet_NaN(), true },
    { "+Inf", std::numeric_limits<float>::infinity(), true },
    { "-Inf", -std::numeric_limits<float>::infinity(), true },
    { "subnormal", 1.0e-40f, false },
};

bool isSubnormal (float x) { return x != 0.0f && std::fpclassify (x) == FP_SUBNORMAL; }

// The count of non-finite and of subnormal samples in a buffer.
std::pair<int, int> badSamples (const juce::AudioBuffer<float>& buffer)
{
    std::pair<int, int> bad {};

    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            bad.first += std::isfinite (buffer.getSample (c, i)) ? 0 : 1;
            bad.second += isSubnormal (buffer.getSample (c, i)) ? 1 : 0;
        }

    return bad;
}

float peak (const juce::AudioBuffer<float>& buffer, int start, int numSamples)
{
    auto p = 0.0f;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        p = std::max (p, buffer.getMagnitude (c, start, numSamples));
    return p;
}

std::vector<Setting> everySetting()
{
    std::vector<Setting> settings;

    for (int type = 0; type < CircuitModel::numTypes; ++type)
        for (const auto hq : { false, true })
            for (const auto mono : { false, true })
                settings.push_back ({ type, hq, mono });

    return settings;
}
} // namespace

// One damaged sample in a block (on one channel, as from a broken upstream plug-in): that block
// comes out as silence, every state starts afresh, and the next block plays the sine again.
TEST (Robustness, ADamagedSampleNeverSilencesThePedal)
{
    constexpr int block = 256;
    const auto rate = 48000.0;

    for (const auto& setting : everySetting())
    {
        for (const auto& damage : damages)
        {
            auto pedal = makePedal (setting, rate, block);
            const auto channels = setting.mono ? 1 : 2;
            juce::AudioBuffer<float> buffer (channels, block);
            juce::MidiBuffer midi;
            Sine sine { rate };

            auto steadyPeak = 0.0f;

            for (int b = 0; b < 12; ++b)
            {
                sine.fill (buffer);
                pedal->processBlock (buffer, midi);
                steadyPeak = peak (buffer, 0, block);
            }

            ASSERT_GT (steadyPeak, 0.05f) << describe (setting);

            sine.fill (buffer);
            buffer.setSample (channels - 1, 100, damage.value);
            if (!damage.resets)
                for (int i = 0; i < block; ++i)
                    buffer.setSample (0, i, damage.value);

            pedal->processBlock (buffer, midi);
            const auto [nonFinite, subnormal] = badSamples (buffer);
            EXPECT_EQ (nonFinite, 0) << describe (setting) << " " << damage.name;
            EXPECT_EQ (subnormal, 0) << describe (setting) << " " << damage.name;

            if (damage.resets)
            {
                // Silence through circuits at rest: what a freshly prepared pedal makes of it.
                auto fresh = makePedal (setting, rate, block);
                juce::AudioBuffer<float> silence (channels, block);
                silence.clear();
                fresh->processBlock (silence, midi);

                for (int c = 0; c < channels; ++c)
                    for (int i = 0; i < block; ++i)
                        ASSERT_EQ (buffer.getSample (c, i), silence.getSample (c, i))
                            << describe (setting) << " " << damage.name << ": the damaged block is silence, channel " << c << " sample " << i;
            }

            sine.fill (buffer);
            pedal->processBlock (buffer, midi);
            EXPECT_EQ (badSamples (buffer).first, 0) << describe (setting) << " " << damage.name;

            const auto recovered = peak (buffer, block / 2, block / 2);
            EXPECT_GT (recovered, 0.7f * steadyPeak) << describe (setting) << " " << damage.name << ": the sine is back within a block";
            EXPECT_LT (recovered, 1.4f * steadyPeak) << describe (setting) << " " << damage.name;
        }
    }
}

// A host's reset (a transport jump) clears every delay line and filter: what follows sounds as
// from a freshly prepared instance, to the bit.
TEST (Robustness, ResetAfterALoudBlockSoundsLikeAFreshInstance)
{
    constexpr int block = 512;
    const auto rate = 44100.0;

    for (const auto& setting : { Setting { 0, false, false }, Setting { 4, false, false }, Setting { 4, true, false }, Setting { 7, true, true },
                                 Setting { 2, false, true } })
    {
        auto used = makePedal (setting, rate, block, 0.3f);
        auto fresh = makePedal (setting, rate, block, 0.3f);
        const auto channels = setting.mono ? 1 : 2;
        juce::MidiBuffer midi;

        juce::AudioBuffer<float> loud (channels, block);
        Sine blast { rate, 97.0, 0.9f };

        for (int b = 0; b < 8; ++b)
        {
            blast.fill (loud);
            used->processBlock (loud, midi);
        }

        used->reset();

        Sine sine { rate };
        juce::AudioBuffer<float> a (channels, block);
        sine.fill (a);
        auto b = a;
        used->processBlock (a, midi);
        fresh->processBlock (b, midi);

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < block; ++i)
                ASSERT_EQ (a.getSample (c, i), b.getSample (c, i)) << describe (setting) << " channel " << c << " sample " << i;
    }
}

// Every rate a host may run at, every type, HQ off and on: a guitar-like sine and quiet hiss
// under a closing gate give finite output without subnormals, at a level near 48 kHz's.
TEST (Robustness, EveryRateGivesFiniteOutputWithoutSubnormals)
{
    const double rates[] = { 8000.0, 11025.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0 };

    for (const auto& setting : everySetting())
    {
        if (setting.mono)
            continue;

        auto levelAt = [&] (double rate, bool& clean)
        {
            const auto block = 512;
            auto pedal = makePedal (setting, rate, block, 0.5f);
            juce::AudioBuffer<float> buffer (2, block);
            juce::MidiBuffer midi;
            Sine sine { rate, 330.0, 0.3f };
            unsigned noise = 1u;
            auto level = 0.0f;
            const auto blocks = (int) (0.3 * rate) / block;

            // A note, then hiss at -60 dBFS that the gate closes on.
            for (int b = 0; b < 2 * blocks; ++b)
            {
                sine.fill (buffer);

                if (b >= blocks)
                    for (int c = 0; c < 2; ++c)
                        for (int i = 0; i < block; ++i)
                        {
                            noise = noise * 1664525u + 1013904223u;
                            buffer.setSample (c, i, 1.0e-3f * ((float) (noise >> 8) / (float) (1u << 24) - 0.5f));
                        }

                pedal->processBlock (buffer, midi);
                const auto [nonFinite, subnormal] = badSamples (buffer);
                clean = clean && nonFinite == 0 && subnormal == 0;

                if (b == blocks - 1)
                    level = buffer.getRMSLevel (0, 0, block);
            }

            return level;
        };

        auto clean = true;
        const auto reference = levelAt (48000.0, clean);

        for (const auto rate : rates)
        {
            const auto level = levelAt (rate, clean);
            EXPECT_TRUE (clean) << describe (setting) << " at " << rate;
            EXPECT_GT (level, 0.5f * reference) << describe (setting) << " at " << rate;
            EXPECT_LT (level, 2.0f * reference) << describe (setting) << " at " << rate;
        }
    }
}

// Hosts send blocks larger than they prepared for: they run in prepared-size pieces, give the
// samples that prepared-size blocks give, and allocate nothing.
TEST (Robustness, BlocksLargerThanPreparedGiveTheSameSamples)
{
    constexpr int prepared = 256;
    const auto rate = 48000.0;

    for (const auto& setting : { Setting { 0, true, false }, Setting { 5, true, false }, Setting { 3, false, true } })
    {
        juce::AudioBuffer<float> input (setting.mono ? 1 : 2, 16 * prepared);
        Sine { rate, 196.0, 0.5f }.fill (input);
        juce::AudioBuffer<float> reference;

        for (const auto blockSize : { prepared, 1, 3, 4 * prepared, 4 * prepared + 5 })
        {
            auto pedal = makePedal (setting, rate, prepared, 0.4f);
            auto output = input;
            AllocationCounter counter;
            process (*pedal, output, blockSize);
            EXPECT_EQ (counter.count(), 0u) << describe (setting) << " blocks of " << blockSize;

            if (blockSize == prepared)
            {
                reference = output;
                continue;
            }

            for (int c = 0; c < output.getNumChannels(); ++c)
                for (int i = 0; i < output.getNumSamples(); ++i)
                    ASSERT_EQ (output.getSample (c, i), reference.getSample (c, i))
                        << describe (setting) << " blocks of " << blockSize << " channel " << c << " sample " << i;
        }
    }
}

// The circuit models on their own take any float without undefined behaviour (no table index
// from a NaN or an infinity), in the per-sample, faithful and block paths.
TEST (Robustness, CircuitModelsTakeAnyFloat)
{
    const float inputs[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                             std::numeric_limits<float>::max(), 1.0e-40f };

    for (int type = 0; type < CircuitModel::numTypes; ++type)
    {
        CircuitModel model;
        model.prepare (48000.0);
        model.setCircuitType (type);
        model.setControls (0.5f, 1.0f, 0.5f);

        for (const auto x : inputs)
        {
            float block[16];
            std::fill (std::begin (block), std::end (block), x);
            model.processSample (x);
            model.processSampleFaithful (x);
            model.processBlock (block, 16, 1.0f, 1.0f);

            model.clearStates();
            EXPECT_TRUE (std::isfinite (model.processSample (0.3f))) << "type " << type << " after " << x << ", cleared";
        }
    }
}
