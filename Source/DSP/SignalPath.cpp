#include "SignalPath.h"

#include "PreciseMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
float decibelsToGain (float dB) { return dB <= -100.0f ? 0.0f : (float) FastMath::precisePow (FastMath::logarithmOfTen(), (double) dB / 20.0); }

// True when a NaN or an infinity is among the samples: their exponent bits are all set. A
// maximum over the magnitudes' bit patterns, which the compiler turns into vector code.
bool containsNonFinite (const float* samples, int numSamples) noexcept
{
    std::uint32_t largest = 0;

    for (int i = 0; i < numSamples; ++i)
    {
        std::uint32_t bits;
        std::memcpy (&bits, samples + i, sizeof (bits));
        largest = std::max (largest, bits & 0x7fffffffu);
    }

    return largest >= 0x7f800000u;
}

bool containsNonFinite (const juce::AudioBuffer<float>& buffer, int numChannels) noexcept
{
    for (int c = 0; c < numChannels; ++c)
        if (containsNonFinite (buffer.getReadPointer (c), buffer.getNumSamples()))
            return true;

    return false;
}

std::unique_ptr<juce::dsp::Oversampling<float>> makeOversampler()
{
    // One 2x stage of half-band polyphase IIR filters, with the framework's own transition
    // widths and stopbands for that choice.
    return std::make_unique<juce::dsp::Oversampling<float>> (2, 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, false, false);
}
} // namespace

SignalPath::SignalPath() : oversampler (makeOversampler()), fadingOversampler (makeOversampler()) {}

void SignalPath::prepare (double sampleRate, int maxBlock, int numOutputChannels)
{
    maxBlock = juce::jmax (1, maxBlock);
    preparedBlockSize = maxBlock;

    dryBuffer.setSize (2, maxBlock);
    inputMeterBuffer.setSize (2, maxBlock);
    fadeBuffer.setSize (2, maxBlock);

    // Initialising the oversampler clears it: a host that prepares again at the same rate and
    // block size (many do, on every transport start) would hear a click.
    if (maxBlock > oversamplerBlockSize)
    {
        oversampler->initProcessing ((size_t) maxBlock);
        fadingOversampler->initProcessing ((size_t) maxBlock);
        oversamplerBlockSize = maxBlock;
    }

    // An HQ switch re-prepares the dry delays on the audio thread: reserve for twice the rate.
    for (auto& d : dryDelay)
        d.reserve (2.0 * sampleRate);

    const auto meterWindow = (int) (0.1 * sampleRate / maxBlock);
    inputMeter.resize (numOutputChannels, meterWindow);
    outputMeter.resize (numOutputChannels, meterWindow);

    // Every type's tables for this rate and for HQ, built here (once per rate) rather than on
    // the audio thread.
    circuits[0].prepareTables (sampleRate);
    circuits[1].shareTablesWith (circuits[0]);
    fadeLength = juce::jmax (1, (int) (0.02 * sampleRate));

    // Their storage is reserved here: a crossfade copies the circuits into them.
    for (int c = 0; c < 2; ++c)
        fadingCircuits[c] = circuits[c];
}

void SignalPath::prepareDsp (double newHostRate)
{
    hostRate = newHostRate;

    for (int c = 0; c < 2; ++c)
    {
        // Room for HQ's latency as well, so that an HQ switch leaves the dry history as it is.
        dryDelay[c].prepare (2.0 * hostRate);
        gates[c].prepare (hostRate);
        gateKeyFilter[c].prepare (hostRate);
    }

    setProcessingRate (hqActive ? 2.0 * hostRate : hostRate);
    powerSmoother.state = mixSmoother.state = 0.0f;
}

void SignalPath::setProcessingRate (double processingRate)
{
    powerSmoother.setRate (processingRate);
    mixSmoother.setRate (processingRate);

    for (auto& circuit : circuits)
        circuit.prepare (processingRate);

    appliedCircuitIndex = -1;
}

void SignalPath::clearSignalState() noexcept
{
    for (auto& circuit : circuits)
    {
        circuit.clearStates();
        circuit.defaultCircuit.restartPotentiometers();
    }

    oversampler->reset();
    fadingOversampler->reset();

    for (int c = 0; c < 2; ++c)
    {
        gates[c].clear();
        gateKeyFilter[c].clear();
        dryDelay[c].clear();
    }

    powerSmoother.state = 0.0f;
    mixSmoother.state = 0.0f;
    fadeRemaining = 0;
    signalStarted = false;
    inputMeter.clearLevels();
    outputMeter.clearLevels();
}

void SignalPath::startCrossfade() noexcept
{
    // Nothing has sounded since the signal path was cleared: there is nothing to fade from.
    if (!signalStarted)
        return;

    for (int c = 0; c < 2; ++c)
        fadingCircuits[c] = circuits[c];

    // The outgoing path keeps the oversampler whose filters it has been running through; the
    // incoming one starts from a cleared oversampler of its own.
    fadingHq = hqActive;

    if (hqActive)
    {
        std::swap (oversampler, fadingOversampler);
        oversampler->reset();
    }

    fadeRemaining = fadeLength;
}

bool SignalPath::setHq (bool hq)
{
    if (hq == hqActive)
        return false;

    // The smoothers and the dry delay keep their values. Every table either rate needs was
    // prepared with the host's rate.
    startCrossfade();
    hqActive = hq;

    if (hq)
        oversampler->reset();

    setProcessingRate (hq ? 2.0 * hostRate : hostRate);
    return true;
}

bool SignalPath::applyControls (const Controls& controls)
{
    auto typeApplied = false;

    if (controls.circuitType != appliedCircuitIndex)
    {
        // A change of type fades from the circuit that played; the prepared types' first
        // application after a preparation has nothing to fade from.
        if (appliedCircuitIndex >= 0)
            startCrossfade();

        for (auto& circuit : circuits)
            circuit.setCircuitType (controls.circuitType);

        appliedCircuitIndex = controls.circuitType;
        typeApplied = true;
    }

    for (auto& circuit : circuits)
        circuit.setControls (controls.tone, controls.dist, controls.level);

    inputGainLinear = decibelsToGain (controls.inputGainDb);
    outputGainLinear = decibelsToGain (controls.outputGainDb);

    gateEnabled = controls.gate > 0.001f;

    const auto threshold = NoiseGate::thresholdFor (controls.gate);

    for (auto& gate : gates)
        gate.setThreshold (threshold);

    mixSmoother.target = controls.mix;
    return typeApplied;
}

void SignalPath::setPowerTarget (float target) noexcept
{
    footswitchTarget.store (target, std::memory_order_relaxed);

    if (powerSmoother.target.load (std::memory_order_relaxed) != target)
        powerSmoother.target.store (target, std::memory_order_relaxed);
}

int SignalPath::getLatencySamples() const noexcept { return hqActive ? (int) std::nearbyint (oversampler->getLatencyInSamples()) : 0; }

void SignalPath::process (juce::AudioBuffer<float>& buffer, int numInputChannels, bool stereo)
{
    // Every recursive state, the gate's included, runs with subnormals flushed to zero.
    juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();
    const auto numChannels = buffer.getNumChannels();
    jassert (numSamples <= preparedBlockSize);

    if (numSamples == 0)
        return;

    // A NaN or an infinity from upstream would stay in every recursive state and silence the
    // pedal for good: the block is replaced by silence and the signal path starts afresh.
    if (!buffer.hasBeenCleared() && containsNonFinite (buffer, juce::jmin (numInputChannels, numChannels)))
    {
        buffer.clear();
        clearSignalState();
    }

    dryBuffer.setSize (numChannels, numSamples, false, false, true);

    if (buffer.hasBeenCleared())
        dryBuffer.clear();
    else
        for (int c = 0; c < numChannels; ++c)
            dryBuffer.copyFrom (c, 0, buffer, c, 0, numSamples);

    inputMeterBuffer.setSize (numChannels, numSamples, false, false, true);
    for (int c = 0; c < numChannels; ++c)
        inputMeterBuffer.copyFrom (c, 0, buffer.getReadPointer (c), numSamples, inputGainLinear);
    inputMeter.measureBlock (inputMeterBuffer);

    juce::dsp::AudioBlock<float> block (buffer);
    const auto processedChannels = stereo ? juce::jmin (2, numChannels) : juce::jmin (1, numChannels);

    // A host's own bypass fades to the dry signal as the footswitch does, leaving the footswitch
    // as it is.
    if (const auto bypassed = hostBypassed.load (std::memory_order_relaxed); bypassed || hostBypassApplied)
    {
        if (bypassed)
            powerSmoother.target.store (0.0f, std::memory_order_relaxed);
        else
            powerSmoother.target.store (footswitchTarget.load (std::memory_order_relaxed), std::memory_order_relaxed);

        hostBypassApplied = bypassed;
    }

    // With the footswitch off and its fade finished, the circuit is not computed and the block
    // is the dry signal. The fade-in that follows starts from freshly cleared circuits.
    const auto resting = powerSmoother.target.load (std::memory_order_relaxed) == 0.0f && powerSmoother.state < 1.0e-6f;

    if (resting)
    {
        powerSmoother.state = 0.0f;
        circuitsResting = true;
        fadeRemaining = 0;
    }
    else
    {
        if (circuitsResting)
        {
            for (auto& circuit : circuits)
                circuit.clearStates();

            oversampler->reset();
            circuitsResting = false;
        }

        processCircuitStage (block.getSubsetChannelBlock (0, (size_t) processedChannels));
        signalStarted = true;
    }

    if (!stereo)
        for (int c = 1; c < numChannels; ++c)
            buffer.copyFrom (c, 0, buffer, 0, 0, numSamples);

    mixDryAndWet (buffer, processedChannels, resting);

    if (gateEnabled)
        runGates (buffer, processedChannels);

    // Belt and braces: whatever went wrong inside, no non-finite sample leaves the pedal.
    if (containsNonFinite (buffer, numChannels))
    {
        buffer.clear();
        clearSignalState();
    }

    outputMeter.measureBlock (buffer);
}

void SignalPath::mixDryAndWet (juce::AudioBuffer<float>& buffer, int processedChannels, bool resting) noexcept
{
    const auto numSamples = buffer.getNumSamples();
    const auto latency = oversampler->getLatencyInSamples();
    float* wet[2] = { buffer.getWritePointer (0), processedChannels > 1 ? buffer.getWritePointer (1) : nullptr };
    const float* dry[2] = { dryBuffer.getReadPointer (0), processedChannels > 1 ? dryBuffer.getReadPointer (1) : nullptr };

    for (int i = 0; i < numSamples; ++i)
    {
        float aligned[2] {};

        for (int c = 0; c < processedChannels; ++c)
            aligned[c] = dryDelay[c].process (dry[c][i], hqActive, latency);

        const auto m = mixSmoother.next();
        const auto p = resting ? 0.0f : powerSmoother.next();

        for (int c = 0; c < processedChannels; ++c)
            wet[c][i] = aligned[c] * (1.0f - p) + p * ((1.0f - m) * aligned[c] + m * wet[c][i]);
    }
}

void SignalPath::runGates (juce::AudioBuffer<float>& buffer, int processedChannels) noexcept
{
    const auto numSamples = buffer.getNumSamples();

    for (int c = 0; c < processedChannels; ++c)
    {
        const auto* dry = dryBuffer.getReadPointer (c);
        auto* wet = buffer.getWritePointer (c);

        for (int start = 0; start < numSamples; start += gateKeyStretch)
        {
            float keys[gateKeyStretch];
            const auto n = std::min (gateKeyStretch, numSamples - start);

            for (int i = 0; i < n; ++i)
                keys[i] = gateKeyFilter[c].process (dry[start + i]);

            gates[c].processBlock (keys, wet + start, n);
        }
    }
}

void SignalPath::processCircuitStage (juce::dsp::AudioBlock<float> block)
{
    const auto numSamples = (int) block.getNumSamples();
    const auto numChannels = (int) block.getNumChannels();

    // During a crossfade the previous configuration runs on a copy of the input, for as many
    // samples as the fade still lasts.
    const auto fading = juce::jmin (fadeRemaining, numSamples);

    if (fading > 0)
        for (int c = 0; c < numChannels; ++c)
            fadeBuffer.copyFrom (c, 0, block.getChannelPointer ((size_t) c), fading);

    runCircuits (circuits, hqActive ? oversampler.get() : nullptr, block);

    if (fading == 0)
        return;

    runCircuits (fadingCircuits, fadingHq ? fadingOversampler.get() : nullptr,
                 juce::dsp::AudioBlock<float> (fadeBuffer).getSubsetChannelBlock (0, (size_t) numChannels).getSubBlock (0, (size_t) fading));

    for (int i = 0; i < fading; ++i)
    {
        const auto w = (float) (fadeLength - fadeRemaining + i + 1) / (float) (fadeLength + 1);

        for (int c = 0; c < numChannels; ++c)
        {
            auto* out = block.getChannelPointer ((size_t) c);
            const auto previous = fadeBuffer.getSample (c, i);
            out[i] = previous + w * (out[i] - previous);
        }
    }

    fadeRemaining -= fading;
}

void SignalPath::runCircuits (CircuitModel (&models)[2], juce::dsp::Oversampling<float>* hqOversampler, juce::dsp::AudioBlock<float> block)
{
    auto working = hqOversampler != nullptr ? hqOversampler->processSamplesUp (block) : block;
    const auto numSamples = (int) working.getNumSamples();

    if (working.getNumChannels() == 2)
        CircuitModel::processBlockPair (models[0], models[1], working.getChannelPointer (0), working.getChannelPointer (1), numSamples,
                                        inputGainLinear, outputGainLinear);
    else
        for (size_t c = 0; c < working.getNumChannels(); ++c)
            models[c].processBlock (working.getChannelPointer (c), numSamples, inputGainLinear, outputGainLinear);

    if (hqOversampler != nullptr)
        hqOversampler->processSamplesDown (block);
}
