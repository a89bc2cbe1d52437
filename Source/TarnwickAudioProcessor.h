#pragma once

#include "DSP/SignalPath.h"
#include "EditorSize.h"
#include "Newsfeed/VK_NewsfeedProcessor.h"
#include "State/EditSession.h"
#include "State/FactoryPresets.h"
#include "State/PluginSettings.h"
#include "State/PresetLoader.h"
#include "State/SharedText.h"
#include "State/StateDocument.h"
#include "VK_NewFloatParameter.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>

// The plug-in's processor: the hub that owns the parameters, the signal path, the settings, the
// state document, the preset loader and the newsfeed, and wires them to the host. Fields that
// parameters write from other threads are atomics; nothing on the audio path takes a lock.
class TarnwickAudioProcessor : public juce::AudioProcessor
{
    // First, so that the meters' references below refer to a constructed path.
    SignalPath signalPath;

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
    // Clears every piece of signal state, as a transport jump expects.
    void reset() override;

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

    // Applies what the parameters changed since the last block to the signal path: HQ on every
    // call, the rest when parametersDirty is raised. The audio thread's, at the start of a block.
    void updateParameters();

    // A host's bypass of its own (an LV2 host's enabled port): the pedal fades to the dry signal,
    // aligned as with the footswitch off, and back; any thread.
    void setHostBypass (bool shouldBypass) noexcept { signalPath.setHostBypass (shouldBypass); }

    // The footswitch's new value, from the POWER parameter; any thread.
    void footswitchChanged (float value) noexcept { signalPath.setPowerTarget (value); }

    // The state document, which host chunks and preset files hold.
    void writeStateDocument (juce::XmlElement& root) const { stateDocument.write (root); }
    void readStateDocument (const juce::XmlElement& root) { stateDocument.read (root); }

    // The document of a host's state (the one in the chunk of getStateInformation) and its
    // restore, as setStateInformation does with the chunk's document.
    std::unique_ptr<juce::XmlElement> createHostState() const { return stateDocument.createHostState(); }
    void restoreHostState (const juce::XmlElement& document) { stateDocument.restoreHostState (document); }

    bool loadPresetFile (const juce::File& file) { return presets.loadPresetFile (file); }
    std::unique_ptr<juce::XmlElement> factoryPresetDocument (const FactoryPreset& preset) const { return presets.factoryPresetDocument (preset); }
    bool loadPreset (const juce::String& path) { return presets.loadPreset (path); }
    void applyHostPreset (const FactoryPreset& preset) { presets.applyHostPreset (preset); }

    // The attribute a parameter is stored under in state and preset documents.
    static juce::String stateAttributeName (const juce::AudioProcessorParameter&);

    // The parameters in host order.
    ParameterList getParameterList() const;

    // The rate of the last preparation.
    double getPreparedSampleRate() const noexcept { return lastSampleRate; }

    // The signal path, read only, for what cannot be observed through the audio.
    const SignalPath& getSignalPath() const noexcept { return signalPath; }

    std::unique_ptr<PluginSettings> settings;

    SharedText currentPresetName;
    // The file (or factory entry) the current preset came from or was saved to; empty when the
    // sound comes from the defaults or a host state. Not part of the state.
    SharedText currentPresetPath;
    // The editor's A and B slots and its undo history.
    EditSession edits { *this };

    // Counts host state restores, so that an open editor shows the preset a restore brings.
    std::atomic<int> stateRestores { 0 };
    std::atomic<int> defaultEditorWidth { EditorSize::defaultWidth };
    std::atomic<int> defaultEditorHeight { EditorSize::defaultHeight };
    // Raised while a preset file is written: the document then leaves out the editor size and HQ.
    bool isSavingPreset = false;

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

    const int maxCircuitIndex = CircuitModel::numTypes - 1;
    // The circuit type MODS requests, and the one last applied.
    std::atomic<int> circuitIndex { 0 };
    // Points at a static name of the applied circuit type, so the message thread can read it
    // while the audio thread changes it.
    std::atomic<const char*> circuitName { CircuitModel::typeName (0) };
    std::atomic<bool> circuitChanged { false };
    std::atomic<bool> parametersDirty { true };

    // Whether a state or preset applied before the first preparation is to survive it.
    bool firstPrepare = true;
    bool stateLoadedBeforePrepare = false;

    foleys::LevelMeterSource& inputMeter;
    foleys::LevelMeterSource& outputMeter;

    // Off when the settings disable the newsfeed: then no request is made and no icon shown.
    bool newsfeedEnabled = true;
    quorvance::VK_NewsfeedProcessor newsfeed;

private:
    void processPreparedBlock (juce::AudioBuffer<float>& buffer);
    void updateLatency();

    StateDocument stateDocument { *this };
    PresetLoader presets { *this };
    double lastSampleRate = 44100.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarnwickAudioProcessor)
};
