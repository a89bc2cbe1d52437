#include "TarnwickAudioProcessor.h"

#include "GUI/TarnwickAudioProcessorEditor.h"

#include "PluginIdentity.h"
#include "State/FileNameBytes.h"
#include "State/PresetFolderScan.h"
#include "State/SafeDocumentReader.h"
#include "State/XmlNumbers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
float decibelsToGain (float dB) { return dB <= -100.0f ? 0.0f : (float) std::pow (10.0, (double) dB / 20.0); }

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
} // namespace

TarnwickAudioProcessor::TarnwickAudioProcessor (bool enableNewsfeed, bool readUserFiles) :
    juce::AudioProcessor (
        BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true).withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    settings = std::make_unique<PluginSettings>();

    for (auto* o : { &oversampler, &fadingOversampler })
        *o = std::make_unique<juce::dsp::Oversampling<float>> (2, 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, false, false);

    auto add = [this] (const char* id, const char* name, float start, float end, const char* label, float def)
    {
        auto* p = new VK_NewFloatParameter (*this, id, name, { start, end }, label, def);
        addParameter (p);
        return p;
    };

    maxCircuitIndex = CircuitModel::numTypes - 1;

    // A new instance's footswitch is off, as on the pedal; LV2 hosts (command-line tools and
    // pedalboards among them) drive it through its ports alone, where a pedal that starts off
    // would seem to do nothing: there it starts on.
    powerParam = add ("POWER", "Power", 0.0f, 1.0f, "", wrapperType == wrapperType_LV2 ? 1.0f : 0.0f);
    toneParam = add ("TONE", "Tone", 0.0f, 100.0f, "%", 50.0f);
    distParam = add ("DIST", "Dist", 0.0f, 100.0f, "%", 50.0f);
    levelParam = add ("LEVEL", "Level", 0.0f, 100.0f, "%", 50.0f);
    inputGainParam = add ("IGAIN", "Input Gain", -24.0f, 24.0f, "dB", 0.0f);
    outputGainParam = add ("OGAIN", "Output Gain", -24.0f, 24.0f, "dB", 0.0f);
    mixParam = add ("MIX", "Mix", 0.0f, 100.0f, "%", 100.0f);
    hqParam = add ("HQ", "HQ", 0.0f, 1.0f, "", 0.0f);
    modsParam = add ("MODS", "Circuit Type", 0.0f, (float) maxCircuitIndex, "", 0.0f);
    compParam = add ("COMP", "Noise Gate", 0.0f, 100.0f, "%", 0.0f);

    firstPrepare = true;
    stateLoadedBeforePrepare = false;

    for (auto* p : { hqParam, powerParam, inputGainParam, outputGainParam, mixParam, compParam })
        p->includeInRandomise = false;

    setAllParameters (true);

    if (readUserFiles)
    {
        settings->loadSettings();
        findInitPreset();
    }

    newsfeedEnabled = enableNewsfeed && !settings->newsfeedDisabled;

    if (newsfeedEnabled)
        newsfeed.start (settings->settingsPath, NewsfeedService::fromSettings (*settings));
}

TarnwickAudioProcessor::~TarnwickAudioProcessor() = default;

std::array<VK_NewFloatParameter*, 10> TarnwickAudioProcessor::getParameterList() const
{
    return { powerParam, toneParam, distParam, levelParam, inputGainParam, outputGainParam, mixParam, hqParam, modsParam, compParam };
}

void TarnwickAudioProcessor::setAllParameters (bool useDefaults)
{
    // The host hears only of values that really change. Hosts prepare on threads of their own,
    // where a VST3 wrapper queues every notified value as "changed by the plug-in" and replays
    // it after the host's next state restore: re-announcing unchanged values here would put the
    // defaults back over a session that the host restores after this prepare.
    for (auto* p : getParameterList())
    {
        const auto v = useDefaults ? p->getDefaultValue() : p->getValue();

        if (v != p->getValue())
            p->setValueNotifyingHost (v);
        else
            p->setValue (v);
    }
}

juce::String TarnwickAudioProcessor::stateAttributeName (const juce::AudioProcessorParameter& parameter)
{
    return parameter.getName (1024).removeCharacters (" ");
}

const juce::String TarnwickAudioProcessor::getName() const { return PluginIdentity::pluginName; }

void TarnwickAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    const auto maxBlock = juce::jmax (1, maximumExpectedSamplesPerBlock);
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
    inputMeter.resize (getTotalNumOutputChannels(), meterWindow);
    outputMeter.resize (getTotalNumOutputChannels(), meterWindow);

    // Every type's tables for this rate and for HQ, built here (once per rate) rather than on
    // the audio thread.
    circuits[0].prepareTables (sampleRate);
    circuits[1].shareTablesWith (circuits[0]);
    fadeLength = juce::jmax (1, (int) (0.02 * sampleRate));

    // Their storage is reserved here: a crossfade copies the circuits into them.
    for (int c = 0; c < 2; ++c)
        fadingCircuits[c] = circuits[c];

    const auto rateChanged = (sampleRate != lastSampleRate);
    lastSampleRate = sampleRate;

    auto prepareAll = [this, sampleRate]
    {
        prepareDsp (sampleRate, hqActive ? 2.0 * sampleRate : sampleRate);
        updateParameters();
        reset();
    };

    if (firstPrepare)
    {
        prepareAll();
        setAllParameters (!stateLoadedBeforePrepare);
        firstPrepare = false;
    }
    else if (rateChanged)
    {
        prepareAll();
        setAllParameters (false);
    }
}

void TarnwickAudioProcessor::reset() { clearSignalState(); }

void TarnwickAudioProcessor::clearSignalState() noexcept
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

void TarnwickAudioProcessor::prepareDsp (double hostRate, double processingRate)
{
    for (int c = 0; c < 2; ++c)
    {
        // Room for HQ's latency as well, so that an HQ switch leaves the dry history as it is.
        dryDelay[c].prepare (2.0 * hostRate);
        gates[c].prepare (hostRate);
        gateKeyFilter[c].prepare (hostRate);
    }

    setProcessingRate (processingRate);
    powerSmoother.state = mixSmoother.state = 0.0f;
}

void TarnwickAudioProcessor::setProcessingRate (double processingRate)
{
    powerSmoother.setRate (processingRate);
    mixSmoother.setRate (processingRate);

    for (auto& circuit : circuits)
        circuit.prepare (processingRate);

    appliedCircuitIndex = -1;
    parametersDirty = true;
}

void TarnwickAudioProcessor::startCrossfade() noexcept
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

void TarnwickAudioProcessor::updateParameters()
{
    const auto hq = hqParam->getValue() >= 0.5f;

    // An HQ switch continues the signal: the circuits keep their states at the new rate and the
    // previous configuration fades out under the new one; the smoothers and the dry delay keep
    // their values. Every table either rate needs was prepared with the host's rate.
    if (hq != hqActive)
    {
        startCrossfade();
        hqActive = hq;

        if (hq)
            oversampler->reset();

        setProcessingRate (hq ? 2.0 * lastSampleRate : lastSampleRate);
    }

    if (!parametersDirty.exchange (false, std::memory_order_acquire))
        return;

    const auto type = modsParam->circuitType();

    if (type != appliedCircuitIndex)
    {
        // A change of type fades from the circuit that played; the prepared types' first
        // application after a preparation has nothing to fade from.
        if (appliedCircuitIndex >= 0)
            startCrossfade();

        for (auto& circuit : circuits)
            circuit.setCircuitType (type);

        circuitIndex = type;
        appliedCircuitIndex = type;
        circuitName.store (circuits[0].name, std::memory_order_release);
        circuitChanged = true;
    }

    for (auto& circuit : circuits)
        circuit.setControls (toneParam->getValue(), distParam->getValue(), levelParam->getValue());

    inputGainLinear = decibelsToGain (inputGainParam->getPlainValue());
    outputGainLinear = decibelsToGain (outputGainParam->getPlainValue());

    gateEnabled = compParam->getValue() > 0.001f;

    const auto threshold = NoiseGate::thresholdFor (compParam->getValue());

    for (auto& gate : gates)
        gate.setThreshold (threshold);

    mixSmoother.target = mixParam->getValue();
}

void TarnwickAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Every recursive state, the gate's included, runs with subnormals flushed to zero.
    juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();

    if (numSamples <= preparedBlockSize)
    {
        processPreparedBlock (buffer);
        return;
    }

    // Hosts may send more than they prepared for: the block runs in prepared-size pieces, each
    // referring to the buffer's own memory, so nothing is allocated.
    for (int start = 0; start < numSamples; start += preparedBlockSize)
    {
        juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                        juce::jmin (preparedBlockSize, numSamples - start));
        processPreparedBlock (piece);
    }
}

void TarnwickAudioProcessor::processPreparedBlock (juce::AudioBuffer<float>& buffer)
{
    const auto totalIn = getTotalNumInputChannels();
    const auto totalOut = getTotalNumOutputChannels();
    const auto stereo = totalIn == 2 && totalOut == 2;
    const auto numSamples = buffer.getNumSamples();

    if (!buffer.hasBeenCleared())
        for (auto c = juce::jmin (totalIn, 2); c < totalOut; ++c)
            buffer.clear (c, 0, numSamples);

    updateParameters();

    if (numSamples == 0)
        return;

    const auto numChannels = buffer.getNumChannels();

    // A NaN or an infinity from upstream would stay in every recursive state and silence the
    // pedal for good: the block is replaced by silence and the signal path starts afresh.
    if (!buffer.hasBeenCleared() && containsNonFinite (buffer, juce::jmin (totalIn, numChannels)))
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

    // A host's own bypass (an LV2 host's enabled port) fades to the dry signal as the footswitch
    // does, leaving POWER as it is.
    if (const auto bypassed = hostBypassed.load (std::memory_order_relaxed); bypassed || hostBypassApplied)
    {
        powerSmoother.target.store (bypassed ? 0.0f : powerParam->getValue(), std::memory_order_relaxed);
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
        updateLatency();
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

    if (gateEnabled)
    {
        for (int c = 0; c < processedChannels; ++c)
        {
            for (int start = 0; start < numSamples; start += gateKeyStretch)
            {
                float keys[gateKeyStretch];
                const auto n = std::min (gateKeyStretch, numSamples - start);

                for (int i = 0; i < n; ++i)
                    keys[i] = gateKeyFilter[c].process (dry[c][start + i]);

                gates[c].processBlock (keys, wet[c] + start, n);
            }
        }
    }

    // Belt and braces: whatever went wrong inside, no non-finite sample leaves the pedal.
    if (containsNonFinite (buffer, numChannels))
    {
        buffer.clear();
        clearSignalState();
    }

    outputMeter.measureBlock (buffer);
}

void TarnwickAudioProcessor::processCircuitStage (juce::dsp::AudioBlock<float> block)
{
    updateLatency();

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

void TarnwickAudioProcessor::runCircuits (CircuitModel (&models)[2],
                                          juce::dsp::Oversampling<float>* hqOversampler,
                                          juce::dsp::AudioBlock<float> block)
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

void TarnwickAudioProcessor::updateLatency()
{
    const auto latency = hqActive ? (int) std::nearbyint (oversampler->getLatencyInSamples()) : 0;

    if (latency != getLatencySamples())
        setLatencySamples (latency);
}

void TarnwickAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    if (buffer.hasBeenCleared())
        return;

    for (auto c = getTotalNumInputChannels(); c < getTotalNumOutputChannels(); ++c)
        buffer.clear (c, 0, buffer.getNumSamples());
}

bool TarnwickAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();

    return (out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo()) && layouts.getMainInputChannelSet() == out;
}

juce::AudioProcessorEditor* TarnwickAudioProcessor::createEditor() { return new TarnwickAudioProcessorEditor (*this); }

void TarnwickAudioProcessor::getStateInformation (juce::MemoryBlock& destData) { copyXmlToBinary (*createHostState(), destData); }

void TarnwickAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    enterStateSetter();

    if (auto xml = SafeDocumentReader::parseXmlChunk (data, sizeInBytes))
        applyHostState (*xml);
}

std::unique_ptr<juce::XmlElement> TarnwickAudioProcessor::createHostState()
{
    auto root = std::make_unique<juce::XmlElement> ("Tarnwick_Preset");
    writeStateDocument (*root);
    edits.writeSlots (*root);
    return root;
}

void TarnwickAudioProcessor::restoreHostState (const juce::XmlElement& document)
{
    enterStateSetter();
    applyHostState (document);
}

void TarnwickAudioProcessor::enterStateSetter()
{
    stateRestoreTime = juce::Time::getMillisecondCounter();
    stateSetterEntered = true;
}

void TarnwickAudioProcessor::applyHostState (const juce::XmlElement& document)
{
    readStateDocument (document);
    currentPresetPath = juce::String();

    if (document.hasTagName ("Tarnwick_Preset"))
        edits.readSlots (document);

    ++stateRestores;
}

void TarnwickAudioProcessor::writeStateDocument (juce::XmlElement& root)
{
    root.setAttribute ("presetName", SafeDocumentReader::representableInXml (currentPresetName));
    root.setAttribute ("majorVersion", PluginIdentity::versionComponent (0));
    root.setAttribute ("minorVersion", PluginIdentity::versionComponent (1));
    root.setAttribute ("revisionVersion", PluginIdentity::versionComponent (2));

    for (auto* p : getParameterList())
        setNumberAttribute (root, stateAttributeName (*p), (double) p->getValue());

    if (!isSavingPreset)
    {
        root.setAttribute ("newCurrentWidth", defaultEditorWidth.load());
        root.setAttribute ("newCurrentHeight", defaultEditorHeight.load());
        setNumberAttribute (root, "isHQ", (double) hqParam->getValue());
    }
}

void TarnwickAudioProcessor::readStateDocument (const juce::XmlElement& root)
{
    stateLoadedBeforePrepare = firstPrepare;

    if (!root.hasTagName ("Tarnwick_Preset"))
        return;

    currentPresetName = boundedName (root.getStringAttribute ("presetName"));

    const auto withinHostWindow = stateSetterEntered && juce::Time::getMillisecondCounter() - stateRestoreTime <= 199;

    if (!isSavingPreset && withinHostWindow)
    {
        if (const auto width = integerAttribute (root, "newCurrentWidth"); width > 0)
            defaultEditorWidth = width;

        if (const auto height = integerAttribute (root, "newCurrentHeight"); height > 0)
            defaultEditorHeight = height;

        hqParam->setValue ((float) numberAttribute (root, "isHQ", 0.0));
    }

    for (auto* p : getParameterList())
    {
        const auto attribute = stateAttributeName (*p);
        const auto value = numberAttribute (root, attribute, (double) p->getDefaultValue());

        if (p->isLocked || p == hqParam)
            continue;

        p->setValueNotifyingHost ((float) value);
    }
}

bool TarnwickAudioProcessor::loadPresetFile (const juce::File& file)
{
    auto xml = SafeDocumentReader::parseXml (file);

    if (xml == nullptr || !xml->hasTagName ("Tarnwick_Preset"))
        return false;

    readStateDocument (*xml);
    return true;
}

std::unique_ptr<juce::XmlElement> TarnwickAudioProcessor::factoryPresetDocument (const FactoryPreset& preset) const
{
    auto root = std::make_unique<juce::XmlElement> ("Tarnwick_Preset");
    root->setAttribute ("presetName", preset.name);

    const std::pair<VK_NewFloatParameter*, float> values[] = { { powerParam, 1.0f },
                                                               { toneParam, preset.tone },
                                                               { distParam, preset.dist },
                                                               { levelParam, preset.level },
                                                               { inputGainParam, preset.inputGain },
                                                               { outputGainParam, preset.outputGain },
                                                               { mixParam, preset.mix },
                                                               { modsParam, (float) preset.circuit },
                                                               { compParam, preset.gate } };

    for (const auto& [parameter, plain] : values)
        setNumberAttribute (*root, stateAttributeName (*parameter), (double) parameter->range.convertTo0to1 (plain));

    return root;
}

bool TarnwickAudioProcessor::loadPreset (const juce::String& path)
{
    if (const auto* factory = FactoryPresets::fromPath (path))
    {
        readStateDocument (*factoryPresetDocument (*factory));
        return true;
    }

    return juce::File::isAbsolutePath (path) && loadPresetFile (juce::File (path));
}

void TarnwickAudioProcessor::applyHostPreset (const FactoryPreset& preset)
{
    readStateDocument (*factoryPresetDocument (preset));
    currentPresetPath = FactoryPresets::pathFor (preset);
    ++stateRestores;
}

void TarnwickAudioProcessor::findInitPreset()
{
    const juce::String initName = "00 - INIT";
    const auto path = PresetFolderScan::findInSubfolders (settings->presetsPath, initName);

    if (path.isEmpty())
        return;

    settings->initPresetPath = path;
    currentPresetName = initName;
    currentPresetPath = path;
    loadPresetFile (juce::File (path));
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new TarnwickAudioProcessor(); }
