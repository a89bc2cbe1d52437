#pragma once

#include "CircuitModel.h"
#include "DryDelayLine.h"
#include "NoiseGate.h"
#include "OnePoleSmoother.h"
#include "Platform/foleys/LevelMeterSource.h"

#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <memory>

// The pedal's signal path, one block at a time: the guard against non-finite input, the dry
// copy and the input meter, the circuit stage (input gain, 2x oversampling in HQ, one circuit
// model per channel, output gain), the crossfades of HQ and circuit-type switches, the aligned
// dry path with MIX and the footswitch, the noise gate keyed from the dry input, the guard on the
// output and the output meter. It knows no parameters: its owner hands it the controls.
//
// Threads: everything runs on the audio thread (or before audio starts), except the footswitch
// target and the host's bypass, which any thread may set.
class SignalPath
{
public:
    // The controls in the units the path uses: TONE, DIST, LEVEL, MIX and COMP normalised 0..1,
    // the gains in dB, the circuit type as its number.
    struct Controls
    {
        float tone = 0.5f, dist = 0.5f, level = 0.5f;
        float inputGainDb = 0.0f, outputGainDb = 0.0f;
        float mix = 1.0f;
        float gate = 0.0f;
        int circuitType = 0;
    };

    SignalPath();

    // Sizes every buffer for blocks of up to maxBlock samples and builds the circuits' tables for
    // the rate; the signal states stay. Not while a block runs.
    void prepare (double sampleRate, int maxBlock, int numOutputChannels);

    // Prepares the dry delays, gates, smoothers and circuits for a host rate, the circuits at
    // the processing rate (twice the host rate in HQ); the controls must be applied again.
    void prepareDsp (double hostRate);

    // Clears every signal state (circuits, oversamplers, gates and their key filters, dry delays,
    // smoothers, meters) to that of a freshly prepared path; controls and tables stay.
    void clearSignalState() noexcept;

    // Switches HQ, continuing the signal: the circuits keep their states at the new rate and the
    // previous configuration fades out under the new one. Returns true when it switched.
    bool setHq (bool hq);

    // True after a preparation or an HQ switch, until the controls are applied again.
    bool controlsPending() const noexcept { return appliedCircuitIndex < 0; }

    // Applies the controls; a change of circuit type crossfades from the type that played.
    // Returns true when a circuit type was applied.
    bool applyControls (const Controls& controls);

    // The footswitch's target, 0 (off) to 1 (on); any thread.
    void setPowerTarget (float target) noexcept;
    float getPowerTarget() const noexcept { return powerSmoother.target.load (std::memory_order_relaxed); }

    // A host's bypass of its own: fades to the dry signal as the footswitch does; any thread.
    void setHostBypass (bool shouldBypass) noexcept { hostBypassed.store (shouldBypass, std::memory_order_relaxed); }

    // Processes a block of at most the prepared size in place: channels 0 and 1 in stereo,
    // channel 0 (copied to the others) otherwise. The first numInputChannels channels hold the
    // input. Flushes subnormals while it runs.
    void process (juce::AudioBuffer<float>& buffer, int numInputChannels, bool stereo);

    int getPreparedBlockSize() const noexcept { return preparedBlockSize; }

    // The latency the path reports: the oversampler's, rounded, while HQ is on.
    int getLatencySamples() const noexcept;

    const char* getCircuitName() const noexcept { return circuits[0].name; }

    foleys::LevelMeterSource inputMeter;
    foleys::LevelMeterSource outputMeter;

    // For tests of what cannot be heard directly: the path's parts, read only.
    const CircuitModel& getCircuit (int channel) const noexcept { return circuits[channel]; }
    const NoiseGate& getGate (int channel) const noexcept { return gates[channel]; }
    const DryDelayLine& getDryDelay (int channel) const noexcept { return dryDelay[channel]; }
    const OnePoleSmoother& getPowerSmoother() const noexcept { return powerSmoother; }
    const OnePoleSmoother& getMixSmoother() const noexcept { return mixSmoother; }
    float getOversamplerLatency() const noexcept { return oversampler->getLatencyInSamples(); }
    bool isHqActive() const noexcept { return hqActive; }
    bool isGateEnabled() const noexcept { return gateEnabled; }
    int getAppliedCircuitIndex() const noexcept { return appliedCircuitIndex; }
    float getInputGain() const noexcept { return inputGainLinear; }
    float getOutputGain() const noexcept { return outputGainLinear; }

private:
    // The circuits and the smoothers at a processing rate, keeping their states.
    void setProcessingRate (double processingRate);

    void processCircuitStage (juce::dsp::AudioBlock<float> block);
    void runCircuits (CircuitModel (&models)[2], juce::dsp::Oversampling<float>* hqOversampler, juce::dsp::AudioBlock<float> block);
    void mixDryAndWet (juce::AudioBuffer<float>& buffer, int processedChannels, bool resting) noexcept;
    void runGates (juce::AudioBuffer<float>& buffer, int processedChannels) noexcept;
    void startCrossfade() noexcept;

    double hostRate = 44100.0;
    int preparedBlockSize = 512;
    int oversamplerBlockSize = 0;

    int appliedCircuitIndex = -1;
    float inputGainLinear = 0.0f;
    float outputGainLinear = 0.0f;
    OnePoleSmoother powerSmoother;
    OnePoleSmoother mixSmoother;

    CircuitModel circuits[2];
    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler;
    bool hqActive = false;

    // A switch of HQ or of circuit type crossfades, over fadeLength samples, from the circuits as
    // they were (copied here, with their HQ setting and, in HQ, their oversampler) to the circuits
    // as they are now. Each path has an oversampler of its own: sharing one would advance its
    // filters twice a block.
    CircuitModel fadingCircuits[2];
    bool fadingHq = false;
    std::unique_ptr<juce::dsp::Oversampling<float>> fadingOversampler;
    juce::AudioBuffer<float> fadeBuffer;
    int fadeLength = 1, fadeRemaining = 0;

    // False from a clearing of the signal path (prepare, reset, damage) until the circuits next run.
    bool signalStarted = false;
    // True while the footswitch is off and faded out: the circuits are not computed then.
    bool circuitsResting = false;

    juce::AudioBuffer<float> dryBuffer;
    DryDelayLine dryDelay[2];

    NoiseGate gates[2];
    GateKeyFilter gateKeyFilter[2];
    // The gate's keys are filtered a stretch at a time, ahead of the gate.
    static constexpr int gateKeyStretch = 256;
    bool gateEnabled = false;

    // The footswitch's own target, which the host's bypass overrides while it lasts.
    std::atomic<float> footswitchTarget { 0.0f };
    std::atomic<bool> hostBypassed { false };
    bool hostBypassApplied = false;

    // The input meter measures a copy of the input scaled by the input gain; reserved in
    // prepare so that no block allocates.
    juce::AudioBuffer<float> inputMeterBuffer;

    JUCE_DECLARE_NON_COPYABLE (SignalPath)
};
