#include "DSP/Pi.h"
#include "TarnwickAudioProcessor.h"
#include "support/AllocationCounter.h"
#include "support/GuitarSignal.h"
#include "support/ProcessInBlocks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
using Dsp::pi;

juce::AudioBuffer<float> guitarBuffer (int channels, int samples, double rate)
{
    const auto left = makeGuitarSignal (rate, samples, 110.0);
    const auto right = makeGuitarSignal (rate, samples, 164.8);
    juce::AudioBuffer<float> buffer (channels, samples);

    for (int i = 0; i < samples; ++i)
        for (int c = 0; c < channels; ++c)
            buffer.setSample (c, i, c == 0 ? left[(size_t) i] : right[(size_t) i]);

    return buffer;
}

struct Pedal
{
    explicit Pedal (double rate = 48000.0, int maxBlock = 512, bool mono = false)
    {
        if (mono)
        {
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (juce::AudioChannelSet::mono());
            layout.outputBuses.add (juce::AudioChannelSet::mono());
            processor.setBusesLayout (layout);
        }

        processor.prepareToPlay (rate, maxBlock);
    }

    Pedal& set (VK_NewFloatParameter* p, float plain)
    {
        p->setValueNotifyingHost (p->range.convertTo0to1 (plain));
        return *this;
    }

    TarnwickAudioProcessor processor;
};

// What the circuit stage alone makes of a signal at the host rate, with unity gains.
std::vector<float> circuitOnly (const juce::AudioBuffer<float>& input, int channel, double rate, int type, float tone, float dist, float level)
{
    CircuitModel model;
    model.prepare (rate);
    model.setCircuitType (type);
    model.setControls (tone, dist, level);

    std::vector<float> out;
    for (int i = 0; i < input.getNumSamples(); ++i)
        out.push_back (model.processSample (input.getSample (channel, i)));

    return out;
}
} // namespace

TEST (SignalPath, PowerOffPassesTheDryInputAlignedWithTheOversampledPath)
{
    for (const bool hq : { false, true })
    {
        Pedal pedal;
        pedal.set (pedal.processor.hqParam, hq ? 1.0f : 0.0f).set (pedal.processor.mixParam, 30.0f);
        const auto input = guitarBuffer (2, 4800, 48000.0);
        auto output = input;
        process (pedal.processor, output, 256);

        const auto L = hq ? pedal.processor.getSignalPath().getOversamplerLatency() : 0.0f;
        EXPECT_EQ (pedal.processor.getLatencySamples(), (int) std::nearbyint (L));

        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < input.getNumSamples(); ++n)
            {
                float expected = input.getSample (c, n);

                if (hq)
                {
                    // A fractional read L samples back, taken before the current sample is stored.
                    const auto pos = (float) n - L;
                    const auto k = (int) std::floor (pos);
                    const auto f = pos - (float) k;
                    auto at = [&] (int i) { return i >= 0 ? input.getSample (c, i) : 0.0f; };
                    expected = (1.0f - f) * at (k - 1) + f * at (k);
                }

                ASSERT_NEAR (output.getSample (c, n), expected, 1e-5f) << "hq " << hq << " channel " << c << " sample " << n;
            }
    }
}

TEST (SignalPath, MixAndPowerCrossfades)
{
    struct Case
    {
        float power, mix;
        float wetShare; // of the settled output
    };

    const Case cases[] = { { 1.0f, 0.0f, 0.0f }, { 1.0f, 100.0f, 1.0f }, { 0.3f, 100.0f, 0.3f }, { 1.0f, 40.0f, 0.4f }, { 0.5f, 50.0f, 0.25f } };
    const auto rate = 48000.0;
    const auto input = guitarBuffer (2, 24000, rate);
    const auto wet = circuitOnly (input, 0, rate, 1, 0.5f, 0.5f, 0.5f);

    for (const auto& c : cases)
    {
        Pedal pedal (rate);
        pedal.set (pedal.processor.modsParam, 1.0f).set (pedal.processor.mixParam, c.mix);
        pedal.processor.powerParam->setValueNotifyingHost (c.power);
        EXPECT_EQ (pedal.processor.powerParam->getCurrentValueAsText(), "On");

        auto output = input;
        process (pedal.processor, output, 512);

        // The smoothers have a 10 ms time constant: after 200 ms the blend is exact.
        for (int n = 9600; n < input.getNumSamples(); ++n)
        {
            const auto expected = (1.0f - c.wetShare) * input.getSample (0, n) + c.wetShare * wet[(size_t) n];
            ASSERT_NEAR (output.getSample (0, n), expected, 1e-5f) << "power " << c.power << " mix " << c.mix << " sample " << n;
        }
    }
}

TEST (SignalPath, ARateChangeFadesInFromDryAndSwitchesKeepGoing)
{
    const auto rate = 48000.0;
    Pedal pedal (rate);
    pedal.set (pedal.processor.modsParam, 3.0f).set (pedal.processor.powerParam, 1.0f);
    auto settle = guitarBuffer (2, 4800, rate);
    process (pedal.processor, settle, 512);

    // How far the pedal has faded in after one sample: after a rate change the two smoothers
    // restart from 0; an HQ switch or a preparation at the same rate keeps them going.
    auto fadeAfter = [&] (auto&& change)
    {
        change();
        auto block = guitarBuffer (2, 1, rate);
        process (pedal.processor, block, 1);
        return std::max (pedal.processor.getSignalPath().getPowerSmoother().state, pedal.processor.getSignalPath().getMixSmoother().state);
    };

    EXPECT_LT (fadeAfter ([&] { pedal.processor.prepareToPlay (44100.0, 512); }), 0.02f) << "rate change";
    EXPECT_GT (fadeAfter ([] {}), 0.02f) << "no preparation, no restart";
    EXPECT_GT (fadeAfter ([&] { pedal.set (pedal.processor.hqParam, 1.0f); }), 0.02f) << "HQ on";
    EXPECT_GT (fadeAfter ([&] { pedal.set (pedal.processor.hqParam, 0.0f); }), 0.02f) << "HQ off";
    EXPECT_GT (fadeAfter ([&] { pedal.processor.prepareToPlay (44100.0, 256); }), 0.02f) << "the same rate again keeps going";
}

TEST (SignalPath, GateOffLeavesTheOutputUntouched)
{
    const auto input = guitarBuffer (2, 9600, 48000.0);
    juce::AudioBuffer<float> reference;

    for (const float comp : { 0.0f, 0.1f })
    {
        Pedal pedal;
        pedal.set (pedal.processor.powerParam, 1.0f);
        pedal.set (pedal.processor.compParam, comp);
        EXPECT_FALSE (pedal.processor.getSignalPath().isGateEnabled()) << "0.1 % is 0.001 normalised: still off";

        auto output = input;
        process (pedal.processor, output, 512);

        if (comp == 0.0f)
            reference = output;
        else
            for (int c = 0; c < 2; ++c)
                for (int n = 0; n < input.getNumSamples(); ++n)
                    ASSERT_EQ (output.getSample (c, n), reference.getSample (c, n));
    }
}

TEST (NoiseGate, ThresholdCurve)
{
    const std::pair<float, float> cases[] = { { 0.0f, -100.0f }, { 0.5f, -68.5f }, { 1.0f, -10.0f } };

    for (auto [comp, dB] : cases)
        EXPECT_NEAR (juce::Decibels::gainToDecibels (NoiseGate::thresholdFor (comp), -200.0f), dB, 0.1f) << comp;
}

TEST (NoiseGate, ClosesAfterTheHoldOnAQuietKeyAndOpensFastOnALoudOne)
{
    const auto rate = 48000.0;
    NoiseGate gate;
    gate.prepare (rate);
    gate.setThreshold (NoiseGate::thresholdFor (1.0f));

    auto feed = [&] (float amplitude, int samples)
    {
        for (int i = 0; i < samples; ++i)
            gate.processSample (amplitude * (float) std::sin (2.0 * pi * 1000.0 * i / rate), 1.0f);
        return gate.getGain();
    };

    // The envelope follows a steady key at a small fraction of its level: at COMP 1 (-10 dB) only
    // a very hot key opens the gate.
    EXPECT_EQ (gate.getGain(), 0.0f) << "a new gate starts closed";
    EXPECT_EQ (feed (0.9f, (int) (0.1 * rate)), 0.0f) << "a full-scale sine stays under -10 dB";
    EXPECT_GT (feed (20.0f, (int) (0.015 * rate)), 0.9f) << "opens within a few ms";
    EXPECT_GT (feed (20.0f, (int) (0.1 * rate)), 0.999f);

    // The envelope falls within a few ms, then the gain holds for 3 ms before it starts to fall.
    EXPECT_GT (feed (0.001f, (int) (0.004 * rate)), 0.99f);
    EXPECT_LT (feed (0.001f, (int) (0.5 * rate)), 1e-3f) << "closed on a quiet key";
    EXPECT_GT (feed (20.0f, (int) (0.015 * rate)), 0.9f) << "and open again";
}

TEST (NoiseGate, AKeyExactlyAtTheThresholdCountsAsOpen)
{
    for (const auto& [threshold, opens] : { std::pair { 0.0f, true }, std::pair { 1e-30f, false } })
    {
        NoiseGate gate;
        gate.prepare (48000.0);
        gate.setThreshold (threshold);

        for (int i = 0; i < 4800; ++i)
            gate.processSample (0.0f, 1.0f);

        EXPECT_EQ (gate.getGain() > 0.99f, opens) << threshold;
    }
}

// The gate's block path gives the samples of the same key and input one by one, whatever the
// block size (it computes its closing coefficients a stretch at a time): on a key that is
// plucked, falls silent and comes back quietly, so that the crest factor, the coefficients and
// the gate all move; with a NaN in the key; and for a gate never prepared.
TEST (NoiseGate, ABlockGivesTheSamplesOfOneByOne)
{
    for (const auto rate : { 0.0, 8000.0, 44100.0, 96000.0, 384000.0 })
    {
        const auto signalRate = rate > 0.0 ? rate : 44100.0;
        const auto length = (int) (0.2 * signalRate);
        auto key = makeGuitarSignal (signalRate, length, 82.4, 0.8f);
        key.resize ((size_t) (2 * length), 0.0f);
        for (const auto x : makeGuitarSignal (signalRate, length, 196.0, 0.01f))
            key.push_back (x);
        const auto input = makeGuitarSignal (signalRate, (int) key.size(), 110.0, 0.5f);

        for (const auto withNaN : { false, true })
        {
            if (withNaN)
                key[(size_t) length + 7] = NAN;

            for (const auto blockSize : { 1, 3, 64, 65, 512 })
            {
                NoiseGate bySample, byBlock;

                for (auto* gate : { &bySample, &byBlock })
                {
                    if (rate > 0.0)
                        gate->prepare (rate);
                    gate->setThreshold (NoiseGate::thresholdFor (0.6f));
                }

                auto expected = input, actual = input;

                for (size_t i = 0; i < key.size(); ++i)
                    expected[i] = bySample.processSample (key[i], expected[i]);

                for (size_t start = 0; start < key.size(); start += (size_t) blockSize)
                    byBlock.processBlock (key.data() + start, actual.data() + start, (int) std::min ((size_t) blockSize, key.size() - start));

                ASSERT_EQ (std::memcmp (expected.data(), actual.data(), expected.size() * sizeof (float)), 0)
                    << rate << " Hz, blocks of " << blockSize << (withNaN ? ", NaN in the key" : "");
                const auto closed = std::count (expected.begin(), expected.end(), 0.0f);
                EXPECT_GT (closed, 0) << "the gate closes on the silence";
                EXPECT_LT (closed, (std::ptrdiff_t) expected.size() - length / 2) << "and passes the notes";
            }
        }
    }
}

TEST (NoiseGate, KeyHighPassAt312Hz)
{
    const std::pair<double, float> cases[] = { { 50.0, -16.0f }, { 312.0, -3.0f }, { 5000.0, 0.0f } };

    for (double rate : { 48000.0, 96000.0 })
        for (auto [frequency, dB] : cases)
        {
            GateKeyFilter filter;
            filter.prepare (rate);
            float peak = 0.0f;

            for (int i = 0; i < (int) rate; ++i)
            {
                const auto y = filter.process ((float) std::sin (2.0 * pi * frequency * i / rate));
                if (i > rate / 2)
                    peak = std::max (peak, std::abs (y));
            }

            EXPECT_NEAR (juce::Decibels::gainToDecibels (peak), dB, 0.3f) << frequency << " Hz at " << rate;
        }
}

TEST (SignalPath, GateKeyedFromTheDryInput)
{
    // A 50 Hz hum at -40 dB would pass a -45 dB threshold at full level, but not through the key's
    // high-pass: the gate closes on it.
    const auto rate = 48000.0;
    Pedal pedal (rate);
    pedal.set (pedal.processor.powerParam, 1.0f).set (pedal.processor.mixParam, 0.0f);
    // COMP at 74 % sets a threshold of about -45 dB.
    ASSERT_NEAR (juce::Decibels::gainToDecibels (NoiseGate::thresholdFor (0.74f)), -45.0f, 0.5f);
    pedal.processor.compParam->setValueNotifyingHost (0.74f);

    juce::AudioBuffer<float> hum (2, (int) rate);
    for (int i = 0; i < hum.getNumSamples(); ++i)
        for (int c = 0; c < 2; ++c)
            hum.setSample (c, i, 0.01f * (float) std::sin (2.0 * pi * 50.0 * i / rate));

    process (pedal.processor, hum, 512);
    EXPECT_LT (pedal.processor.getSignalPath().getGate (0).getGain(), 0.01f);
    EXPECT_LT (std::abs (hum.getSample (0, hum.getNumSamples() - 1)), 1e-4f);
}

// The HQ oversampler's filters, configured as the signal path configures them, let their tiny
// states go at the end of every block on every architecture, as they do on x86-64: left running
// down into the subnormals (the framework's default off Intel), they made a take rendered on an
// ARM board differ from this machine's render in the last bits.
TEST (SignalPath, HqFiltersLetTinyStatesGoAtEachBlocksEnd)
{
    const juce::ScopedNoDenormals noDenormals;
    juce::dsp::Oversampling<float> hq (1, 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, false, false);
    constexpr int blockSize = 64;
    hq.initProcessing (blockSize);

    std::vector<float> samples (blockSize, 0.0f);
    samples[0] = 1.0e-9f;
    float* channels[] = { samples.data() };
    juce::dsp::AudioBlock<float> block (channels, 1, blockSize);
    hq.processSamplesUp (block);
    hq.processSamplesDown (block);

    std::fill (samples.begin(), samples.end(), 0.0f);
    const auto up = hq.processSamplesUp (block);
    for (size_t i = 0; i < up.getNumSamples(); ++i)
        ASSERT_EQ (up.getSample (0, (int) i), 0.0f) << "up-sampled sample " << i << " of the silent block";

    // Down-sampling carries one delayed sample over from the previous block; then silence.
    hq.processSamplesDown (block);
    for (int i = 1; i < blockSize; ++i)
        ASSERT_EQ (samples[(size_t) i], 0.0f) << "sample " << i << " of the silent block";
}

TEST (SignalPath, MonoLayoutProcessesChannelZero)
{
    const auto rate = 48000.0;
    Pedal pedal (rate, 512, true);
    ASSERT_EQ (pedal.processor.getTotalNumOutputChannels(), 1);
    pedal.set (pedal.processor.powerParam, 1.0f).set (pedal.processor.modsParam, 2.0f);

    const auto input = guitarBuffer (1, 24000, rate);
    auto output = input;
    process (pedal.processor, output, 512);
    const auto wet = circuitOnly (input, 0, rate, 2, 0.5f, 0.5f, 0.5f);

    for (int n = 9600; n < input.getNumSamples(); ++n)
        ASSERT_NEAR (output.getSample (0, n), wet[(size_t) n], 1e-5f);

    // A host that hands over more channels than the layout has gets the processed channel 0 in
    // all of them (the copy is taken after the circuit, before the settled crossfades).
    auto wide = guitarBuffer (2, 512, rate);
    juce::MidiBuffer midi;
    pedal.processor.processBlock (wide, midi);
    for (int n = 0; n < 512; ++n)
        ASSERT_NEAR (wide.getSample (1, n), wide.getSample (0, n), 1e-5f);
}

TEST (SignalPath, BlockSizeDoesNotChangeTheSound)
{
    const auto rate = 44100.0;
    const auto input = guitarBuffer (2, 22050, rate);
    juce::AudioBuffer<float> reference;

    for (int blockSize : { 512, 1, 7, 64, 4096 })
    {
        Pedal pedal (rate, 4096);
        pedal.set (pedal.processor.powerParam, 1.0f).set (pedal.processor.hqParam, 1.0f).set (pedal.processor.compParam, 40.0f);
        pedal.set (pedal.processor.modsParam, 5.0f).set (pedal.processor.mixParam, 80.0f).set (pedal.processor.inputGainParam, 6.0f);

        auto output = input;
        process (pedal.processor, output, blockSize);

        if (blockSize == 512)
        {
            reference = output;
            continue;
        }

        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < input.getNumSamples(); ++n)
                ASSERT_EQ (output.getSample (c, n), reference.getSample (c, n)) << "block " << blockSize << " channel " << c << " sample " << n;
    }
}

TEST (SignalPath, GainsSitAroundTheCircuit)
{
    // -24 dB in changes the character, not only the level: the circuit is nonlinear.
    const auto rate = 48000.0;
    const auto input = guitarBuffer (1, 9600, rate);
    auto quiet = input;
    quiet.applyGain (std::pow (10.0f, -24.0f / 20.0f));
    const auto reference = circuitOnly (quiet, 0, rate, 4, 0.5f, 0.5f, 0.5f);

    Pedal pedal (rate, 512, true);
    pedal.set (pedal.processor.powerParam, 1.0f).set (pedal.processor.modsParam, 4.0f);
    pedal.set (pedal.processor.inputGainParam, -24.0f).set (pedal.processor.outputGainParam, 6.0f);
    auto output = input;
    process (pedal.processor, output, 480);

    const auto outputGain = std::pow (10.0f, 6.0f / 20.0f);
    for (int n = 4800; n < input.getNumSamples(); ++n)
        ASSERT_NEAR (output.getSample (0, n), reference[(size_t) n] * outputGain, 1e-5f);
}

TEST (SignalPath, MetersSeeTheScaledInputAndTheOutput)
{
    Pedal pedal (48000.0, 480);
    pedal.set (pedal.processor.inputGainParam, -6.0f);
    EXPECT_EQ (pedal.processor.inputMeter.getNumChannels(), 2);
    EXPECT_EQ (pedal.processor.inputMeter.getRmsWindowBlocks(), 10);

    juce::AudioBuffer<float> sine (2, 4800);
    for (int i = 0; i < sine.getNumSamples(); ++i)
        for (int c = 0; c < 2; ++c)
            sine.setSample (c, i, 0.5f * (float) std::sin (2.0 * pi * 1000.0 * i / 48000.0));

    process (pedal.processor, sine, 480);

    const auto scaled = 0.5f * std::pow (10.0f, -6.0f / 20.0f);
    EXPECT_NEAR (pedal.processor.inputMeter.getMaxLevel (0), scaled, 1e-3f);
    EXPECT_NEAR (pedal.processor.inputMeter.getRMSLevel (1), scaled / std::sqrt (2.0f), 1e-3f);
    EXPECT_NEAR (pedal.processor.outputMeter.getMaxLevel (0), 0.5f, 1e-3f) << "the pedal is off: the output is the input";
    EXPECT_FALSE (pedal.processor.outputMeter.getClipFlag (0));

    juce::AudioBuffer<float> loud (2, 480);
    loud.clear();
    loud.setSample (0, 3, 1.5f);
    juce::MidiBuffer midi;
    pedal.processor.processBlock (loud, midi);
    EXPECT_TRUE (pedal.processor.outputMeter.getClipFlag (0));
    EXPECT_FLOAT_EQ (pedal.processor.outputMeter.getMaxOverallLevel (0), 1.5f);
    pedal.processor.outputMeter.clearAllClipFlags();
    pedal.processor.outputMeter.clearAllMaxNums();
    EXPECT_FALSE (pedal.processor.outputMeter.getClipFlag (0));
    EXPECT_EQ (pedal.processor.outputMeter.getMaxOverallLevel (0), 0.0f);
}

TEST (SignalPath, ProcessingNeverAllocates)
{
    const auto rate = 48000.0;
    Pedal pedal (rate, 512);
    auto block = guitarBuffer (2, 512, rate);
    juce::MidiBuffer midi;
    pedal.set (pedal.processor.powerParam, 1.0f).set (pedal.processor.compParam, 50.0f);
    pedal.processor.processBlock (block, midi);

    AllocationCounter counter;

    auto run = [&] (int blocks)
    {
        for (int i = 0; i < blocks; ++i)
            pedal.processor.processBlock (block, midi);
    };

    run (20);
    EXPECT_EQ (counter.count(), 0u) << "steady state";

    pedal.set (pedal.processor.distParam, 90.0f).set (pedal.processor.mixParam, 60.0f).set (pedal.processor.inputGainParam, 3.0f);
    run (2);
    EXPECT_EQ (counter.count(), 0u) << "parameter changes";

    pedal.set (pedal.processor.modsParam, 6.0f);
    run (2);
    pedal.set (pedal.processor.modsParam, 0.0f);
    run (2);
    EXPECT_EQ (counter.count(), 0u) << "circuit type changes";

    pedal.set (pedal.processor.hqParam, 1.0f);
    run (4);
    pedal.set (pedal.processor.hqParam, 0.0f);
    run (4);
    EXPECT_EQ (counter.count(), 0u) << "HQ switches";
}

// Switching while a note rings: a change of circuit (every ordered pair of types, to and from
// the Default simulation too, with HQ off and on), an HQ switch each way, both at once and a
// preparation at the same rate never make a sample-to-sample jump larger than the steady
// signal's own, before or after.
TEST (SignalPath, SwitchesNeverClick)
{
    struct Switch
    {
        std::string name;
        std::function<void (Pedal&)> before, change;
    };

    std::vector<Switch> switches;

    for (const auto hq : { 0.0f, 1.0f })
        for (int from = 0; from < CircuitModel::numTypes; ++from)
            for (int to = 0; to < CircuitModel::numTypes; ++to)
                if (from != to)
                    switches.push_back ({ "type " + std::to_string (from) + " to " + std::to_string (to) + (hq > 0.0f ? " in HQ" : ""),
                                          [from, hq] (Pedal& p) { p.set (p.processor.modsParam, (float) from).set (p.processor.hqParam, hq); },
                                          [to] (Pedal& p) { p.set (p.processor.modsParam, (float) to); } });

    for (const auto hq : { 0.0f, 1.0f })
        switches.push_back ({ std::string ("type 4 to 0 and HQ ") + (hq > 0.0f ? "on" : "off"),
                              [hq] (Pedal& p) { p.set (p.processor.modsParam, 4.0f).set (p.processor.hqParam, 1.0f - hq); },
                              [hq] (Pedal& p) { p.set (p.processor.modsParam, 0.0f).set (p.processor.hqParam, hq); } });

    for (const auto type : { 0, 4 })
    {
        switches.push_back ({ "HQ on, type " + std::to_string (type), [type] (Pedal& p) { p.set (p.processor.modsParam, (float) type); },
                              [] (Pedal& p) { p.set (p.processor.hqParam, 1.0f); } });
        switches.push_back ({ "HQ off, type " + std::to_string (type),
                              [type] (Pedal& p) { p.set (p.processor.modsParam, (float) type).set (p.processor.hqParam, 1.0f); },
                              [] (Pedal& p) { p.set (p.processor.hqParam, 0.0f); } });
        switches.push_back ({ "same-rate preparation in HQ, type " + std::to_string (type),
                              [type] (Pedal& p) { p.set (p.processor.modsParam, (float) type).set (p.processor.hqParam, 1.0f); },
                              [] (Pedal& p) { p.processor.prepareToPlay (p.processor.getPreparedSampleRate(), 256); } });
    }

    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
    {
        constexpr int block = 256;
        const auto settle = (int) (0.1 * rate) / block;
        // The whole 20 ms crossfade and a block more.
        const auto fade = (int) (0.02 * rate) / block + 2;
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;

        for (const auto& s : switches)
        {
            Pedal pedal (rate, block);
            pedal.set (pedal.processor.powerParam, 1.0f).set (pedal.processor.distParam, 60.0f);
            s.before (pedal);

            long t = 0;
            auto last = 0.0f;
            auto largestJump = [&] (int blocks)
            {
                auto largest = 0.0f;

                for (int b = 0; b < blocks; ++b)
                {
                    for (int i = 0; i < block; ++i, ++t)
                        for (int c = 0; c < 2; ++c)
                            buffer.setSample (c, i, 0.5f * (float) std::sin (2.0 * pi * 110.0 * (double) t / rate));

                    pedal.processor.processBlock (buffer, midi);

                    for (int i = 0; i < block; ++i)
                    {
                        const auto y = buffer.getSample (0, i);
                        largest = std::max (largest, std::abs (y - last));
                        last = y;
                    }
                }

                return largest;
            };

            largestJump (settle);
            const auto steadyBefore = largestJump (settle);
            s.change (pedal);
            const auto atSwitch = largestJump (fade);
            largestJump (settle);
            const auto steadyAfter = largestJump (settle);

            // A crossfade between two waveforms adds at most their difference over the fade's
            // length to a step: a few per cent. The incoming circuit also settles from the
            // outgoing one's states over some tens of milliseconds, with slopes up to a tenth
            // steeper than its steady ones (type 2 to 7 at 48 kHz, HQ off or on). A click is
            // many times the steady step.
            EXPECT_LE (atSwitch, 1.15f * std::max (steadyBefore, steadyAfter))
                << s.name << " at " << rate << " Hz: steady " << steadyBefore << " then " << steadyAfter;
        }
    }
}

// The gate's and the gains' coefficients are computed in double and rounded once when stored,
// as everywhere else: the gate's decision turns a unit in the last place into an audible
// difference.
TEST (SignalPath, GateAndGainCoefficientsAreRoundedOnceFromDouble)
{
    for (int step = 0; step <= 100; ++step)
    {
        const auto comp = (float) step / 100.0f;
        const auto curve = std::pow (3.4489799, (double) comp) * 0.4083333 - 0.4083333;
        EXPECT_EQ (NoiseGate::thresholdFor (comp), (float) std::pow (10.0, (curve * -0.9 + 1.0) * -100.0 / 20.0)) << "COMP " << step;
    }

    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
    {
        GateKeyFilter key;
        key.prepare (rate);
        const auto g = std::tan (pi * 312.0 / rate);
        EXPECT_EQ (key.g, (float) g) << rate;
        EXPECT_EQ (key.G, (float) (1.0 / (1.0 + g))) << rate;

        // With two equal bases the gate always opens with 3 ms.
        NoiseGate gate;
        gate.prepare (rate);
        gate.processSample (0.1f, 0.1f);
        EXPECT_EQ (gate.getOpenCoefficient(), (float) std::exp (-1.0 / (3.0 * rate * 0.001))) << rate;
    }

    // Prepared again at another rate, a running gate takes that rate's coefficients.
    NoiseGate gate;
    gate.prepare (44100.0);
    gate.processSample (0.1f, 0.1f);
    gate.prepare (96000.0);
    gate.processSample (0.1f, 0.1f);
    EXPECT_EQ (gate.getOpenCoefficient(), (float) std::exp (-1.0 / (3.0 * 96000.0 * 0.001)));

    Pedal pedal;

    for (int dB = -24; dB <= 24; ++dB)
    {
        pedal.set (pedal.processor.inputGainParam, (float) dB).set (pedal.processor.outputGainParam, (float) -dB);
        pedal.processor.updateParameters();
        EXPECT_EQ (pedal.processor.getSignalPath().getInputGain(), (float) std::pow (10.0, dB / 20.0)) << dB << " dB";
        EXPECT_EQ (pedal.processor.getSignalPath().getOutputGain(), (float) std::pow (10.0, -dB / 20.0)) << -dB << " dB";
    }
}

// Every instance at a rate shares one bank of circuit tables, built once per process and rate.
TEST (SignalPath, InstancesAtOneRateShareTheirCircuitTables)
{
    Pedal a (48000.0), b (48000.0), c (44100.0);
    EXPECT_EQ (a.processor.getSignalPath().getCircuit (0).sharedTables(), b.processor.getSignalPath().getCircuit (1).sharedTables());
    EXPECT_NE (a.processor.getSignalPath().getCircuit (0).sharedTables(), c.processor.getSignalPath().getCircuit (0).sharedTables());
    EXPECT_NE (a.processor.getSignalPath().getCircuit (0).sharedTables(), nullptr);
}
