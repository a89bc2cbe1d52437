#include "PluginIdentity.h"
#include "State/FactoryPresets.h"
#include "support/PluginHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

// Loads the built bundles with the framework's own hosting and looks at the plug-in the way a
// DAW does: through the wrapper, never through our classes.
namespace
{
// On Windows a hosted plug-in takes the machine's own folders: only a test run whose account
// folders are the tests' own hosts one (elsewhere the host loads nothing).
void skipWhereAHostedPluginWouldUseTheAccountsFolders()
{
    if (!hostedPluginsStayInTheTestsFolders())
        GTEST_SKIP() << "the hosted plug-in would work in this machine's own public documents folder and reach for the network: run the "
                        "Windows tests with scripts/test-windows, whose Wine prefix has account folders of its own";
}

struct HostTest : ::testing::TestWithParam<Format>
{
    void SetUp() override { skipWhereAHostedPluginWouldUseTheAccountsFolders(); }

    Host host { GetParam() };
};

struct HostTestVST3 : ::testing::Test
{
    void SetUp() override { skipWhereAHostedPluginWouldUseTheAccountsFolders(); }

    Host host { Format::vst3 };
};
} // namespace

TEST_P (HostTest, IdentityAsTheHostSeesIt)
{
    const auto& d = host.description;
    ASSERT_FALSE (d.fileOrIdentifier.isEmpty()) << "the bundle was not found or not accepted";
    EXPECT_EQ (d.name, "Tarnwick");
    EXPECT_EQ (d.manufacturerName, "Quorvance");
    EXPECT_FALSE (d.isInstrument);
    EXPECT_EQ (d.numInputChannels, 2);
    EXPECT_EQ (d.numOutputChannels, 2);

    if (GetParam() == Format::vst3)
    {
        EXPECT_EQ (d.category, "Fx|Distortion");
        EXPECT_EQ (d.version, PluginIdentity::versionString);
    }
    else
    {
        EXPECT_EQ (d.fileOrIdentifier, TARNWICK_LV2_URI);
        EXPECT_EQ (d.category, "Distortion Plugin") << "the class that lilv reads from the bundle";
    }

    auto instance = host.create();
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (instance->getName(), "Tarnwick");
    EXPECT_FALSE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
    EXPECT_EQ (instance->getTailLengthSeconds(), 0.0);
}

TEST_P (HostTest, ParametersNamesAndDefaultTexts)
{
    auto instance = host.create();
    ASSERT_NE (instance, nullptr);

    const auto& params = instance->getParameters();
    ASSERT_GE (params.size(), 10);

    for (auto* name : { "Power", "Tone", "Dist", "Level", "Input Gain", "Output Gain", "Mix", "HQ", "Circuit Type", "Noise Gate" })
        EXPECT_NE (findParameter (*instance, name), nullptr) << name;

    if (GetParam() != Format::vst3)
        return;

    ASSERT_EQ (params.size(), 11) << "ten parameters and the wrapper's bypass";

    const char* const names[] = {
        "Power", "Tone", "Dist", "Level", "Input Gain", "Output Gain", "Mix", "HQ", "Circuit Type", "Noise Gate", "Bypass"
    };
    const char* const texts[] = { "Off", "50.0 %", "50.0 %", "50.0 %", "0.0 dB", "0.0 dB", "100.0 %", "Off", "Default", "0.0 %" };

    for (int i = 0; i < 11; ++i)
    {
        auto* p = dynamic_cast<juce::HostedAudioProcessorParameter*> (params[i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getName (1024), names[i]);
        EXPECT_EQ (p->getParameterID(), juce::String (i)) << "legacy IDs: the index in processor order";

        if (i < 10)
        {
            EXPECT_EQ (p->getCurrentValueAsText(), texts[i]) << names[i];
        }
    }

    EXPECT_EQ (instance->getBypassParameter(), params[10]);
    EXPECT_EQ (params[1]->getText (0.25f, 1024), "25.0 %");
    EXPECT_EQ (params[4]->getText (0.75f, 1024), "12.0 dB");
}

// A host's automation lane, parameter list and typed values: the circuit parameter's texts name
// the circuit each value selects, and a name or number typed in selects that circuit.
TEST_P (HostTest, CircuitTextsRoundTripThroughTheWrapper)
{
    auto instance = host.create();
    ASSERT_NE (instance, nullptr);
    auto* circuit = findParameter (*instance, "Circuit Type");
    ASSERT_NE (circuit, nullptr);
    startAudio (*instance);

    // The VST3 names each circuit as the plug-in does; the LV2 bundle's scale points name them
    // as the face's circuit menu does.
    const auto lv2 = GetParam() == Format::lv2;
    const char* const names[] = {
        "Default", "VK Stock", lv2 ? "FAT" : "FAT Ripper", "K-Mod", "JCM", lv2 ? "CGS" : "CGS Mod", lv2 ? "Bass" : "Bass Mod", "Vintage"
    };

    for (int type = 0; type < 8; ++type)
    {
        const auto value = circuit->getValueForText (names[type]);
        EXPECT_EQ (circuit->getText (value, 1024), names[type]);
        // An LV2 host reads the texts from the bundle's scale points and matches typed text
        // against them itself; a VST3 host asks the plug-in, which also reads a number.
        if (GetParam() == Format::vst3)
        {
            EXPECT_EQ (circuit->getText (circuit->getValueForText (juce::String (type)), 1024), names[type]);
        }

        circuit->setValueNotifyingHost (value);
        runOneBlock (*instance);
        EXPECT_EQ (circuit->getCurrentValueAsText(), names[type]);
    }
}

// A host that frees an instance right after preparing it, restoring a state and running it,
// within the tenth of a second in which an LV2 instance repeats its values: nothing of the
// plug-in may still be at work on another thread when the wrapper's storage goes (make tsan
// watches this).
TEST_P (HostTest, FreedRightAfterPrepareRestoreAndRun)
{
    for (int round = 0; round < 5; ++round)
    {
        auto instance = host.create();
        ASSERT_NE (instance, nullptr);
        juce::MemoryBlock state;
        instance->getStateInformation (state);
        startAudio (*instance);
        instance->setStateInformation (state.getData(), (int) state.getSize());
        runOneBlock (*instance);
        instance.reset();
    }
}

TEST_P (HostTest, BusLayouts)
{
    if (GetParam() != Format::vst3)
        GTEST_SKIP() << "an LV2 bundle declares fixed ports";

    auto instance = host.create();
    ASSERT_NE (instance, nullptr);

    using Set = juce::AudioChannelSet;
    const std::tuple<Set, Set, bool> cases[] = {
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::mono(), false },
        { Set::mono(), Set::stereo(), false },
    };

    for (const auto& [in, out, supported] : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (in);
        layout.outputBuses.add (out);
        EXPECT_EQ (instance->checkBusesLayoutSupported (layout), supported) << in.getDescription() << " -> " << out.getDescription();
    }
}

TEST_P (HostTest, StateRoundTripsThroughTheWrapper)
{
    auto instance = host.create();
    ASSERT_NE (instance, nullptr);
    startAudio (*instance);

    auto* tone = findParameter (*instance, "Tone");
    auto* gain = findParameter (*instance, "Input Gain");
    ASSERT_TRUE (tone != nullptr && gain != nullptr);
    tone->setValueNotifyingHost (0.8f);
    gain->setValueNotifyingHost (0.25f);
    runOneBlock (*instance);

    juce::MemoryBlock state;
    instance->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    auto restored = host.create();
    ASSERT_NE (restored, nullptr);
    startAudio (*restored);
    restored->setStateInformation (state.getData(), (int) state.getSize());
    runOneBlock (*restored);

    EXPECT_NEAR (findParameter (*restored, "Tone")->getValue(), 0.8f, 1e-6);
    EXPECT_NEAR (findParameter (*restored, "Input Gain")->getValue(), 0.25f, 1e-6);
}

// Ardour prepares a plug-in before it restores a session's state, then processes: whatever
// the plug-in reports on that first block is written back through the controller. A session
// reopened this way must come back with the saved sound, not with the defaults.
TEST_P (HostTest, SessionRestoredAfterTheFirstPrepareKeepsItsValues)
{
    juce::MemoryBlock state;
    {
        auto saved = host.create();
        ASSERT_NE (saved, nullptr);
        startAudio (*saved);
        findParameter (*saved, "Power")->setValueNotifyingHost (1.0f);
        findParameter (*saved, "Dist")->setValueNotifyingHost (0.8f);
        runOneBlock (*saved);
        saved->getStateInformation (state);
    }

    auto reopened = host.create();
    ASSERT_NE (reopened, nullptr);

    // Without an editor the plug-in's messages run on a thread of its own, so this prepare comes,
    // as a host's does, from a thread that is not the plug-in's message thread.
    reopened->prepareToPlay (48000.0, 64);
    reopened->setStateInformation (state.getData(), (int) state.getSize());

    // What the plug-in reports on these blocks goes straight back through its controller, as
    // Ardour does it: this test runs on the host's message thread.
    for (int block = 0; block < 4; ++block)
        runOneBlock (*reopened);

    EXPECT_EQ (findParameter (*reopened, "Power")->getValue(), 1.0f);
    EXPECT_NEAR (findParameter (*reopened, "Dist")->getValue(), 0.8f, 1e-6);

    // The pedal is on: a tone comes out changed, not dry.
    juce::AudioBuffer<float> tone (2, 64);
    juce::MidiBuffer midi;
    double difference = 0.0;

    for (int block = 0; block < 100; ++block)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 64; ++i)
                tone.setSample (c, i, 0.25f * (float) std::sin (0.03 * (block * 64 + i)));

        auto dry = tone;
        reopened->processBlock (tone, midi);

        if (block == 99)
            for (int i = 0; i < 64; ++i)
                difference += std::abs (tone.getSample (0, i) - dry.getSample (0, i));
    }

    EXPECT_GT (difference, 0.1);
}

TEST_F (HostTestVST3, StateStreamCarriesTheVst2BankHeaderAndTheChunk)
{
    auto instance = host.create();
    ASSERT_NE (instance, nullptr);

    juce::MemoryBlock hostState;
    instance->getStateInformation (hostState);
    auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    ASSERT_NE (xml, nullptr);
    auto* component = xml->getChildByName ("IComponent");
    ASSERT_NE (component, nullptr);

    juce::MemoryBlock stream;
    ASSERT_TRUE (stream.fromBase64Encoding (component->getAllSubText()));
    ASSERT_GT (stream.getSize(), 16u + 160u + 8u);

    const auto* bytes = static_cast<const char*> (stream.getData());
    auto bigEndianAt = [bytes] (size_t offset) { return juce::ByteOrder::bigEndianInt (bytes + offset); };

    EXPECT_EQ (juce::String (bytes, 4), "VstW");
    EXPECT_EQ (bigEndianAt (4), 8u);
    EXPECT_EQ (bigEndianAt (8), 1u);
    EXPECT_EQ (bigEndianAt (12), 0u) << "not bypassed";

    const auto* bank = bytes + 16;
    const auto chunkSize = juce::ByteOrder::bigEndianInt (bank + 156);
    EXPECT_EQ (juce::String (bank, 4), "CcnK");
    EXPECT_EQ (juce::ByteOrder::bigEndianInt (bank + 4), 160u - 8u + chunkSize);
    EXPECT_EQ (juce::String (bank + 8, 4), "FBCh");
    EXPECT_EQ (juce::ByteOrder::bigEndianInt (bank + 12), 2u);
    EXPECT_EQ (juce::String (bank + 16, 4), "Tkw7");
    EXPECT_EQ (juce::ByteOrder::bigEndianInt (bank + 20), (juce::uint32) PluginIdentity::versionCode);
    EXPECT_EQ (stream.getSize(), 16u + 160u + chunkSize);

    auto chunk = juce::AudioProcessor::getXmlFromBinary (bank + 160, (int) chunkSize);
    ASSERT_NE (chunk, nullptr) << "the processor's own chunk follows the bank header";
    EXPECT_TRUE (chunk->hasTagName ("Tarnwick_Preset"));
    EXPECT_EQ (chunk->getStringAttribute ("Tone"), "0.5");
    EXPECT_EQ (juce::String (bank + 160, 4), "VC2!");
}

TEST_P (HostTest, AudioPassesWhileThePedalIsOff)
{
    auto instance = host.create (48000.0, 256);
    ASSERT_NE (instance, nullptr);

    // A new VST3 instance starts off, as the pedal does; a new LV2 instance starts on, since
    // many LV2 hosts reach it through its ports alone.
    auto* power = findParameter (*instance, "Power");
    ASSERT_NE (power, nullptr);
    EXPECT_EQ (power->getValue(), GetParam() == Format::lv2 ? 1.0f : 0.0f);
    instance->prepareToPlay (48000.0, 256);
    power->setValueNotifyingHost (0.0f);

    juce::AudioBuffer<float> input (2, 256);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 256; ++i)
            input.setSample (c, i, 0.5f * (float) std::sin (0.05 * (i + 7 * c)));

    juce::MidiBuffer midi;

    for (int block = 0; block < 4; ++block)
    {
        auto buffer = input;
        instance->processBlock (buffer, midi);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                ASSERT_FLOAT_EQ (buffer.getSample (c, i), input.getSample (c, i)) << "block " << block << " channel " << c << " sample " << i;
    }

    instance->releaseResources();
}

#if JUCE_PLUGINHOST_LV2
// The LV2 bundle describes the factory bank as presets, which hosts list in their own preset
// menus (Ardour, jalv, Carla): each loads through the host's preset list and sounds different
// from the defaults and from every other preset.
TEST (HostTestLV2, FactoryPresetsLoadFromTheHostsPresetList)
{
    Host host { Format::lv2 };
    auto reference = host.create (48000.0, 256);
    ASSERT_NE (reference, nullptr);

    juce::StringArray names;
    for (int i = 0; i < reference->getNumPrograms(); ++i)
        names.add (reference->getProgramName (i));

    // (The framework's host lists them in an order of its own: as a set here.)
    juce::StringArray bank;
    for (const auto& preset : FactoryPresets::bank())
        bank.add (preset.name);
    auto listed = names;
    listed.sort (false);
    bank.sort (false);
    EXPECT_EQ (listed.joinIntoString ("|"), bank.joinIntoString ("|"));

    auto play = [] (juce::AudioPluginInstance& instance)
    {
        instance.prepareToPlay (48000.0, 256);
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;

        for (int block = 0; block < 24; ++block)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (c, i, 0.3f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 * (block * 256 + i) / 48000.0));

            instance.processBlock (buffer, midi);
        }

        instance.releaseResources();
        return std::vector<float> (buffer.getReadPointer (0), buffer.getReadPointer (0) + 256);
    };

    const auto dry = play (*reference);
    std::vector<std::pair<juce::String, std::vector<float>>> heard;

    for (int i = 0; i < names.size(); ++i)
    {
        auto instance = host.create (48000.0, 256);
        ASSERT_NE (instance, nullptr);
        // The framework's LV2 host orders a plug-in's presets anew for each instance: find this
        // one's by its name.
        auto program = -1;
        for (int p = 0; p < instance->getNumPrograms(); ++p)
            if (instance->getProgramName (p) == names[i])
                program = p;
        ASSERT_GE (program, 0) << names[i];
        instance->setCurrentProgram (program);
        heard.emplace_back (names[i], play (*instance));
    }

    auto distance = [] (const std::vector<float>& a, const std::vector<float>& b)
    {
        auto d = 0.0f;
        for (size_t i = 0; i < a.size(); ++i)
            d = std::max (d, std::abs (a[i] - b[i]));
        return d;
    };

    for (size_t i = 0; i < heard.size(); ++i)
    {
        EXPECT_GT (distance (heard[i].second, dry), 1.0e-3f) << heard[i].first << " changes the sound";
        EXPECT_TRUE (std::all_of (heard[i].second.begin(), heard[i].second.end(), [] (float v) { return std::isfinite (v); }));

        for (size_t j = 0; j < i; ++j)
            EXPECT_GT (distance (heard[i].second, heard[j].second), 1.0e-4f) << heard[i].first << " and " << heard[j].first;
    }
}

#endif

#if JUCE_WINDOWS
// The editor opens through the wrapper at its size, on the desktop, and closes again (on Linux
// the editor tests drive it through the display instead).
TEST_P (HostTest, EditorOpensThroughTheWrapper)
{
    auto instance = host.create();
    ASSERT_NE (instance, nullptr);
    startAudio (*instance);

    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_GT (editor->getWidth(), 400);
    EXPECT_GT (editor->getHeight(), 300);
    editor->addToDesktop (0);
    editor->setVisible (true);
    EXPECT_TRUE (editor->isOnDesktop());
    editor.reset();
    instance->releaseResources();
}
#endif

#if JUCE_PLUGINHOST_LV2
INSTANTIATE_TEST_SUITE_P (Formats, HostTest, ::testing::Values (Format::vst3, Format::lv2), formatName);
#else
INSTANTIATE_TEST_SUITE_P (Formats, HostTest, ::testing::Values (Format::vst3), formatName);
#endif
