#pragma once

#include "DSP/CircuitModel.h"
#include "DSP/DryDelayLine.h"
#include "DSP/NoiseGate.h"
#include "DSP/OnePoleSmoother.h"
#include "Newsfeed/VK_NewsfeedProcessor.h"
#include "Platform/foleys/LevelMeterSource.h"
#include "State/EditSession.h"
#include "State/FactoryPresets.h"
#include "State/PluginSettings.h"
#include "State/SharedText.h"
#include "VK_NewFloatParameter.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <memory>

// The plug-in's processor: owns the parameters, the signal path, the meter sources and the
// settings, and runs the per-block order of stages. Fields written by parameters from other
// threads are atomics; nothing on the audio path takes a lock.
class TarnwickAudioProcessor : public juce::AudioProcessor
{
public:
    // A processor made with enableNewsfeed false never contacts the network (the renderer's);
    // one made with readUserFiles false reads no settings file and no init preset and writes
    // nothing (the renderer's, for output that the same command gives on every machine).
    explicit TarnwickAudioProcessor (bool enableNewsfeed = true, bool readUserFiles = true);
    ~TarnwickAudioProcessor() override;

    // Only the single-precision paths are ours; the double-precision ones stay the framework's.
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool supportsMPE() const override { return false; }
    bool isMidiEffect() const override { return false; }
    // Clears every piece of signal state, as a transport jump expects (see clearSignalState).
    void reset() override;

    // Clears every signal state (circuits, oversampler, gates and their key filters, dry delays,
    // smoothers, meters) to that of a freshly prepared instance; controls and tables stay.
    void clearSignalState() noexcept;

    // A host's bypass of its own (an LV2 host's enabled port): the pedal fades to the dry signal,
    // aligned as with the footswitch off, and back; any thread.
    void setHostBypass (bool shouldBypass) noexcept { hostBypassed.store (shouldBypass, std::memory_order_relaxed); }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    // One program, which changes nothing when chosen: the factory bank is offered through the
    // preset menu (and the LV2 bundle's presets).
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void updateParameters();
    void prepareDsp (double hostRate, double processingRate);
    void processCircuitStage (juce::dsp::AudioBlock<float> block);

    // Moves the circuits and the smoothers to a processing rate, keeping their states.
    void setProcessingRate (double processingRate);

    // Reports the oversampler's latency while HQ is on, and none otherwise.
    void updateLatency();

    void writeStateDocument (juce::XmlElement& root);
    void readStateDocument (const juce::XmlElement& root);

    // The document of a host's state (the one in the chunk of getStateInformation): the sound,
    // the preset, the editor's size, HQ and the A/B slot not shown; and its restore, as
    // setStateInformation does with the chunk's document.
    std::unique_ptr<juce::XmlElement> createHostState();
    void restoreHostState (const juce::XmlElement& document);

    // Applies a preset file; a file that does not parse or holds another document does nothing
    // and gives false.
    bool loadPresetFile (const juce::File& file);

    // A factory preset as a preset document: its name and every control, normalised as a saved
    // preset holds them.
    std::unique_ptr<juce::XmlElement> factoryPresetDocument (const FactoryPreset& preset) const;

    // Applies the preset an entry of the preset lists stands for: a factory preset or a file.
    bool loadPreset (const juce::String& path);

    // A factory preset chosen in the host's own preset list: an open editor shows it.
    void applyHostPreset (const FactoryPreset& preset);

    // Loads the first "00 - INIT" preset found in a folder directly below the presets folder.
    void findInitPreset();

    // The attribute a parameter is stored under in state and preset documents.
    static juce::String stateAttributeName (const juce::AudioProcessorParameter&);

    // The parameters in host order.
    std::array<VK_NewFloatParameter*, 10> getParameterList() const;

    std::unique_ptr<PluginSettings> settings;

    SharedText currentPresetName;
    // The file (or factory entry) the current preset came from or was saved to; empty when the
    // sound comes from the defaults or a host state. Not part of the state.
    SharedText currentPresetPath;
    // The editor's A and B slots and its undo history.
    EditSession edits { *this };

    // Counts host state restores, so that an open editor shows the preset a restore brings.
    std::atomic<int> stateRestores { 0 };
    std::atomic<int> defaultEditorWidth { 700 };
    std::atomic<int> defaultEditorHeight { 540 };

    VK_NewFloatParameter* powerParam = nullptr;
    VK_NewFloatParameter* toneParam = nullptr;
    VK_NewFloatParameter* distParam = nullptr;
    VK_NewFloatParameter* levelParam = nullptr;
    VK_NewFloatParameter* inputGainParam = nullptr;
    VK_NewFloatParameter* outputGainParam = nullptr;
    VK_NewFloatParameter* mixParam = nullptr;
    VK_NewFloatParameter* hqParam = nullptr;
    VK_NewFloatParameter* modsParam = nullptr;
    VK_NewFloatParameter* compParam = nullptr;

    int maxCircuitIndex = 7;
    std::atomic<int> circuitIndex { 0 };
    int appliedCircuitIndex = -1;
    float inputGainLinear = 0.0f;
    float outputGainLinear = 0.0f;
    OnePoleSmoother powerSmoother;
    OnePoleSmoother mixSmoother;

    // Points at a static name of the applied circuit type, so the message thread can read it
    // while the audio thread changes it.
    std::atomic<const char*> circuitName { CircuitModel::typeName (0) };
    std::atomic<bool> circuitChanged { false };

    juce::AudioBuffer<float> dryBuffer;
    DryDelayLine dryDelay[2];
    double lastSampleRate = 44100.0;
    bool isSavingPreset = false;
    std::atomic<bool> parametersDirty { true };
    juce::uint32 stateRestoreTime = 0;

    CircuitModel circuits[2];

    // A switch of HQ or of circuit type crossfades, over fadeLength samples, from the circuits as
    // they were (copied here, with their HQ setting and, in HQ, their oversampler) to the circuits
    // as they are now. Each path has an oversampler of its own: sharing one would advance its
    // filters twice a block.
    CircuitModel fadingCircuits[2];
    bool fadingHq = false;
    std::unique_ptr<juce::dsp::Oversampling<float>> fadingOversampler;
    int fadeLength = 1, fadeRemaining = 0;

    // False from a clearing of the signal path (prepare, reset, damage) until the circuits next run.
    bool signalStarted = false;
    NoiseGate gates[2];
    GateKeyFilter gateKeyFilter[2];
    // The gate's keys are filtered a stretch at a time, ahead of the gate.
    static constexpr int gateKeyStretch = 256;
    bool gateEnabled = false;

    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler;
    bool hqActive = false;

    // True while the footswitch is off and faded out: the circuits are not computed then.
    bool circuitsResting = false;

    foleys::LevelMeterSource inputMeter;
    foleys::LevelMeterSource outputMeter;

    bool firstPrepare = false;
    bool stateLoadedBeforePrepare = false;

    // Off when the settings disable the newsfeed: then no request is made and no icon shown.
    bool newsfeedEnabled = true;
    quorvance::VK_NewsfeedProcessor newsfeed;

    // The largest block the host prepared for; larger ones are processed in pieces of this size.
    int preparedBlockSize = 512;

private:
    void setAllParameters (bool useDefaults);
    void enterStateSetter();
    void applyHostState (const juce::XmlElement& document);

    // One block of at most the prepared size.
    void processPreparedBlock (juce::AudioBuffer<float>& buffer);

    void startCrossfade() noexcept;
    void runCircuits (CircuitModel (&models)[2], juce::dsp::Oversampling<float>* hqOversampler, juce::dsp::AudioBlock<float> block);

    juce::AudioBuffer<float> fadeBuffer;
    int oversamplerBlockSize = 0;

    std::atomic<bool> hostBypassed { false };
    bool hostBypassApplied = false;

    // The input meter measures a copy of the input scaled by the input gain; reserved in
    // prepareToPlay so that no block allocates.
    juce::AudioBuffer<float> inputMeterBuffer;

    // The host window for the editor size and HQ stays closed until the state setter has run.
    bool stateSetterEntered = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarnwickAudioProcessor)
};
