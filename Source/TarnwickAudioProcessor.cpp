/*
 * Registers the parameters and turns each audio block into calls on the signal path. Parameter
 * changes may come from other threads as atomics plus a dirty flag; updateParameters gathers them
 * at the start of a block and hands them over as one Controls value. prepareToPlay has to come
 * first, since processBlock cuts long blocks by the size prepared there. State chunks, presets and
 * the newsfeed are passed on to the members that handle them.
 */
#include "TarnwickAudioProcessor.h"

#include "GUI/TarnwickAudioProcessorEditor.h"

#include "HostAnnouncements.h"
#include "PluginIdentity.h"

// Settings are constructed even when readUserFiles is false, because the newsfeed check below
// reads them either way.
TarnwickAudioProcessor::TarnwickAudioProcessor (bool enableNewsfeed, bool readUserFiles) :
    juce::AudioProcessor (
        BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), true).withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
    settings (std::make_unique<PluginSettings>()), inputMeter (signalPath.inputMeter), outputMeter (signalPath.outputMeter)
{
    // addParameter takes ownership, so the returned pointer must not be deleted. The order of
    // these calls is the host's parameter order and has to match getParameterList.
    auto add = [this] (const char* id, const char* name, float start, float end, const char* label, float def)
    {
        auto* p = new VK_NewFloatParameter (*this, id, name, { start, end }, label, def);
        addParameter (p);
        return p;
    };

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

    for (auto* p : { hqParam, powerParam, inputGainParam, outputGainParam, mixParam, compParam })
        p->includeInRandomise = false;

    // A parameter's stored value starts at 0 whatever its default, so the defaults are applied
    // here: TONE goes from 0 to 0.5.
    announceParameterValues (getParameterList(), true);

    if (readUserFiles)
    {
        settings->loadSettings();
        presets.findInitPreset();
    }

    // Comes after loadSettings, so that a stored opt-out counts before the newsfeed starts.
    newsfeedEnabled = enableNewsfeed && !settings->newsfeedDisabled;

    if (newsfeedEnabled)
        newsfeed.start (settings->settingsPath, NewsfeedService::fromSettings (*settings));
}

TarnwickAudioProcessor::~TarnwickAudioProcessor() = default;

ParameterList TarnwickAudioProcessor::getParameterList() const
{
    return { powerParam, toneParam, distParam, levelParam, inputGainParam, outputGainParam, mixParam, hqParam, modsParam, compParam };
}

juce::String TarnwickAudioProcessor::stateAttributeName (const juce::AudioProcessorParameter& parameter)
{
    // "Input Gain" is stored as InputGain, so renaming a parameter also changes the attribute it
    // is stored under.
    return parameter.getName (1024).removeCharacters (" ");
}

const juce::String TarnwickAudioProcessor::getName() const { return PluginIdentity::pluginName; }

void TarnwickAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    signalPath.prepare (sampleRate, maximumExpectedSamplesPerBlock, getTotalNumOutputChannels());

    const auto rateChanged = (sampleRate != lastSampleRate);
    lastSampleRate = sampleRate;

    // The first-call test matters at 44100 Hz: lastSampleRate starts at that value, so the rate
    // comparison alone would skip the setup below.
    if (!firstPrepare && !rateChanged)
        return;

    // Controls are applied once the DSP is prepared for the rate, and the signal state is cleared
    // last.
    signalPath.prepareDsp (sampleRate);
    updateParameters();
    reset();

    // A host that restored a state before the first preparation keeps it; otherwise the first
    // preparation applies the defaults (again). A new rate keeps every value.
    announceParameterValues (getParameterList(), firstPrepare && !stateLoadedBeforePrepare);
    firstPrepare = false;
}

void TarnwickAudioProcessor::reset() { signalPath.clearSignalState(); }

void TarnwickAudioProcessor::updateParameters()
{
    signalPath.setHq (hqParam->getValue() >= 0.5f);

    // A preparation or an HQ switch needs the controls again, whether or not a parameter changed.
    if (!parametersDirty.exchange (false, std::memory_order_acquire) && !signalPath.controlsPending())
        return;

    // The flag was lowered before these reads, so a value set meanwhile raises it again and is
    // picked up by the next call. Its acquire pairs with the release in the parameter's setValue.
    SignalPath::Controls controls;
    controls.tone = toneParam->getValue();
    controls.dist = distParam->getValue();
    controls.level = levelParam->getValue();
    // Gains are passed in dB, unlike the 0..1 controls: a normalised 0.75 gives -24 + 0.75 * 48 =
    // 12 dB.
    controls.inputGainDb = inputGainParam->getPlainValue();
    controls.outputGainDb = outputGainParam->getPlainValue();
    controls.mix = mixParam->getValue();
    controls.gate = compParam->getValue();
    controls.circuitType = modsParam->circuitType();

    if (signalPath.applyControls (controls))
    {
        circuitIndex = controls.circuitType;
        circuitName.store (signalPath.getCircuitName(), std::memory_order_release);
        // Raised last, so a thread that sees the flag also sees the new name.
        circuitChanged = true;
    }
}

void TarnwickAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // The signal path flushes subnormals itself, once per piece.
    const auto numSamples = buffer.getNumSamples();
    const auto preparedBlockSize = signalPath.getPreparedBlockSize();

    if (numSamples <= preparedBlockSize)
    {
        processPreparedBlock (buffer);
        return;
    }

    // Hosts may send more than they prepared for: the block runs in prepared-size pieces, each
    // referring to the buffer's own memory, so nothing is allocated.
    for (int start = 0; start < numSamples; start += preparedBlockSize)
    {
        // With 512 samples prepared, a block of 1200 runs as 512, 512 and 176.
        juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                        juce::jmin (preparedBlockSize, numSamples - start));
        processPreparedBlock (piece);
    }
}

void TarnwickAudioProcessor::processPreparedBlock (juce::AudioBuffer<float>& buffer)
{
    const auto totalIn = getTotalNumInputChannels();
    const auto totalOut = getTotalNumOutputChannels();

    if (!buffer.hasBeenCleared())
        for (auto c = juce::jmin (totalIn, 2); c < totalOut; ++c)
            buffer.clear (c, 0, buffer.getNumSamples());

    // Precedes the empty-block return, so a block without samples still applies changed
    // parameters.
    updateParameters();

    if (buffer.getNumSamples() == 0)
        return;

    signalPath.process (buffer, totalIn, totalIn == 2 && totalOut == 2);
    updateLatency();
}

void TarnwickAudioProcessor::updateLatency()
{
    if (const auto latency = signalPath.getLatencySamples(); latency != getLatencySamples())
        setLatencySamples (latency);
}

void TarnwickAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Input and output share this buffer, so leaving it untouched passes the dry signal through; a
    // cleared one is already silent.
    if (buffer.hasBeenCleared())
        return;

    for (auto c = getTotalNumInputChannels(); c < getTotalNumOutputChannels(); ++c)
        buffer.clear (c, 0, buffer.getNumSamples());
}

bool TarnwickAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();

    // Accepts mono to mono and stereo to stereo; mono in with stereo out is refused.
    return (out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo()) && layouts.getMainInputChannelSet() == out;
}

juce::AudioProcessorEditor* TarnwickAudioProcessor::createEditor() { return new TarnwickAudioProcessorEditor (*this); }

void TarnwickAudioProcessor::getStateInformation (juce::MemoryBlock& destData) { copyXmlToBinary (*createHostState(), destData); }

void TarnwickAudioProcessor::setStateInformation (const void* data, int sizeInBytes) { stateDocument.restoreHostChunk (data, sizeInBytes); }

// Both constructor defaults are true, so a host's instance reads the user's files and may start
// the newsfeed.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new TarnwickAudioProcessor(); }
