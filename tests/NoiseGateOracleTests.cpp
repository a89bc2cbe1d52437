// The gate held against a model written straight from its description: plain float arithmetic,
// no snapping of small gains, subnormals kept. The product's gate snaps a closing gain below
// 1e-10 to zero (so that no subnormal leaves the pedal); that may change the sound below -200 dB
// and nothing else: every decision (branch, hold counters, target) and every gain at or above
// 1e-10 must be the model's.

#include "DSP/Pi.h"
#include "TarnwickAudioProcessor.h"
#include "support/GuitarSignal.h"
#include "support/ProcessInBlocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <string>
#include <vector>

namespace
{
// The gate as described, one sample at a time.
struct GateModel
{
    explicit GateModel (double hostRate, float comp) :
        rate (hostRate), holdSamples ((float) (3.0 * hostRate * 0.001)), crestCoefficient ((float) std::exp (-1.0 / (200.0 * hostRate * 0.001))),
        threshold ((float) std::pow (10.0, ((std::pow (3.4489799, (double) comp) * 0.4083333 - 0.4083333) * -0.9 + 1.0) * -100.0 / 20.0))
    {
    }

    float process (float k, float x)
    {
        const auto q = k * k;
        peakSquare = std::max (crestCoefficient * peakSquare + (1.0f - crestCoefficient) * q, q);
        meanSquare = crestCoefficient * meanSquare + (1.0f - crestCoefficient) * q + 1e-13f;
        const auto crest = peakSquare / meanSquare + 1e-13f;
        const auto closeMs = std::max (3.0f, 2.0f * closeBaseMs / crest);
        const auto openMs = std::max (3.0f, (2.0f * openBaseMs - 2.0f * closeBaseMs) / crest);
        const auto closeCoefficient = (float) std::exp (-1.0 / ((double) closeMs * rate * 0.001));
        const auto openCoefficient = (float) std::exp (-1.0 / ((double) openMs * rate * 0.001));

        envelope = openCoefficient * envelope + (1.0f - closeCoefficient) * std::max (std::abs (k) - envelope, 0.0f);
        target = envelope < threshold ? 0.0f : 1.0f;

        if (previousGain > target)
        {
            openCount = 0;
            closeCount += 1;

            if ((float) closeCount >= holdSamples)
                gain = closeCoefficient * gain + (1.0f - closeCoefficient) * target;
        }
        else
        {
            closeCount = 0;
            openCount += 1;

            if ((float) openCount >= holdSamples)
                gain = openCoefficient * gain + (1.0f - openCoefficient) * target;
        }

        previousGain = gain;
        return x * gain;
    }

    double rate;
    float holdSamples, crestCoefficient, threshold;
    float closeBaseMs = 40.0f, openBaseMs = 40.0f;
    int closeCount = 0, openCount = 0;
    float envelope = 0.0f, target = 0.0f, previousGain = 0.0f, gain = 0.0f;
    float peakSquare = 0.0f, meanSquare = 0.0f;
};

// The key filter as described: a 312 Hz one-pole high-pass of the dry signal.
struct KeyModel
{
    explicit KeyModel (double rate)
    {
        const auto limit = rate < 44100.0 ? 0.43 * rate : 19000.0;
        const auto exact = std::tan (Dsp::pi * std::min (312.0, limit) / rate);
        g = (float) exact;
        G = (float) (1.0 / (1.0 + exact));
    }

    float process (float d)
    {
        const auto v = (g * d + s) * G;
        s = 2.0f * v - s;
        return d - v;
    }

    float g, G, s = 0.0f;
};

// A key that opens the gate, holds it closed for seconds on hiss far below the threshold, then
// crosses the threshold in bursts of the given lengths, each followed by a pause.
std::vector<float> burstKey (double rate, const std::vector<double>& burstMs)
{
    std::vector<float> key;
    unsigned noise = 1234567u;
    const auto hiss = [&]
    {
        noise = noise * 1664525u + 1013904223u;
        return 1.0e-6f * ((float) (noise >> 8) / (float) (1u << 24) - 0.5f);
    };
    const auto append = [&] (double seconds, float amplitude)
    {
        for (int i = 0; i < (int) (seconds * rate); ++i)
            key.push_back (amplitude * (float) std::sin (2.0 * Dsp::pi * 1000.0 * (double) key.size() / rate) + hiss());
    };

    append (0.05, 0.5f);
    append (2.0, 0.0f);

    for (const auto ms : burstMs)
    {
        append (ms * 0.001, 0.5f);
        append (0.3, 0.0f);
    }

    return key;
}

// Compares the product's output with the model's gain and output, sample by sample.
void expectGatedAsTheModel (const std::vector<float>& actual,
                            const std::vector<float>& expected,
                            const std::vector<float>& modelGain,
                            const std::string& what)
{
    ASSERT_EQ (actual.size(), expected.size()) << what;
    int opened = 0;

    for (size_t i = 0; i < actual.size(); ++i)
    {
        if (modelGain[i] >= 1.0e-10f)
            ASSERT_EQ (actual[i], expected[i]) << what << ", sample " << i << " (model gain " << modelGain[i] << ")";
        else
            ASSERT_EQ (actual[i], 0.0f) << what << ", sample " << i << ": the model's gain is " << modelGain[i];

        opened += modelGain[i] > 0.5f && (i == 0 || modelGain[i - 1] <= 0.5f);
    }

    EXPECT_GT (opened, 1) << what << ": the model's gate opened again after its long close";
}
} // namespace

// Bursts of 1, 2, 3, 4 and 10 ms after seconds of a closed gate: shorter than the 3 ms hold they
// leave it shut, longer they open it, and only after the hold.
TEST (NoiseGateOracle, ReopensAfterAFullCloseExactlyAsDescribed)
{
    // The model keeps its subnormals; the product must not depend on them either way.
    ASSERT_EQ (std::fegetround(), FE_TONEAREST);

    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
    {
        const auto key = burstKey (rate, { 1.0, 2.0, 3.0, 4.0, 10.0 });

        for (const auto comp : { 0.3f, 0.6f, 0.76f, 0.88f })
        {
            GateModel model (rate, comp);
            NoiseGate gate;
            gate.prepare (rate);
            gate.setThreshold (NoiseGate::thresholdFor (comp));

            std::vector<float> expected, gains, actual (key.size(), 0.25f);

            for (const auto k : key)
            {
                expected.push_back (model.process (k, 0.25f));
                gains.push_back (model.gain);
            }

            gate.processBlock (key.data(), actual.data(), (int) key.size());
            expectGatedAsTheModel (actual, expected, gains, std::to_string ((int) rate) + " Hz, COMP " + std::to_string (comp));
        }
    }
}

// The same through the whole processor: a plucked phrase with pauses through circuit type 3, the
// gate keyed from the dry input, compared with the model applied to the processor's ungated
// output.
TEST (NoiseGateOracle, TheProcessorGatesAsTheModelAfterPauses)
{
    for (const auto rate : { 44100.0, 96000.0 })
    {
        const auto noteLength = (int) (0.5 * rate);
        const auto pluck = makeGuitarSignal (rate, noteLength, 110.0, 0.4f);
        std::vector<float> phrase;

        // Notes, a pause of two seconds, then short clicks of 1 to 4 ms and the notes again.
        for (int n = 0; n < 3; ++n)
            phrase.insert (phrase.end(), pluck.begin(), pluck.end());
        phrase.resize (phrase.size() + (size_t) (2.0 * rate), 0.0f);
        for (const auto ms : { 1.0, 2.0, 3.0, 4.0 })
        {
            phrase.insert (phrase.end(), pluck.begin(), pluck.begin() + (int) (ms * 0.001 * rate));
            phrase.resize (phrase.size() + (size_t) (0.3 * rate), 0.0f);
        }
        phrase.insert (phrase.end(), pluck.begin(), pluck.end());

        const auto comp = 0.76f;
        const auto render = [&] (float gate)
        {
            TarnwickAudioProcessor processor (false, false);
            processor.prepareToPlay (rate, 512);

            const std::pair<VK_NewFloatParameter*, float> settings[] = { { processor.powerParam, 1.0f },       { processor.modsParam, 3.0f },
                                                                         { processor.toneParam, 49.0f },       { processor.distParam, 17.0f },
                                                                         { processor.levelParam, 4.0f },       { processor.inputGainParam, -3.0f },
                                                                         { processor.outputGainParam, 23.0f }, { processor.mixParam, 71.0f },
                                                                         { processor.compParam, gate } };
            for (const auto& [parameter, plain] : settings)
                parameter->setValueNotifyingHost (parameter->range.convertTo0to1 (plain));

            juce::AudioBuffer<float> buffer (1, (int) phrase.size());
            std::copy (phrase.begin(), phrase.end(), buffer.getWritePointer (0));

            juce::AudioBuffer<float> stereo (2, buffer.getNumSamples());
            for (int c = 0; c < 2; ++c)
                stereo.copyFrom (c, 0, buffer, 0, 0, buffer.getNumSamples());

            process (processor, stereo, 512);
            return std::vector<float> (stereo.getReadPointer (0), stereo.getReadPointer (0) + stereo.getNumSamples());
        };

        const auto ungated = render (0.0f);
        const auto gated = render (comp * 100.0f);

        GateModel model (rate, comp);
        KeyModel key (rate);
        std::vector<float> expected, gains;

        for (size_t i = 0; i < phrase.size(); ++i)
        {
            expected.push_back (model.process (key.process (phrase[i]), ungated[i]));
            gains.push_back (model.gain);
        }

        expectGatedAsTheModel (gated, expected, gains, "the processor at " + std::to_string ((int) rate) + " Hz");
    }
}
