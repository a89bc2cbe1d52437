#pragma once

#include "IsolatedHome.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

// The built bundles loaded with the framework's own hosting, looked at the way a DAW does:
// through the wrapper, never through our classes. (Windows has the VST3 only.)
enum class Format
{
    vst3,
    lv2
};

inline std::string formatName (const ::testing::TestParamInfo<Format>& info) { return info.param == Format::vst3 ? "VST3" : "LV2"; }

struct Host
{
    explicit Host (Format f) : kind (f)
    {
        // Nothing is loaded where the plug-in would leave the tests' folders (the tests skip).
        if (!hostedPluginsStayInTheTestsFolders())
            return;

        if (kind == Format::vst3)
        {
            format = std::make_unique<juce::VST3PluginFormat>();
            // The path as the system writes it (on Windows, the bundle's path is given with '/').
            identifier = juce::File (TARNWICK_VST3_BUNDLE).getFullPathName();
        }
#if JUCE_PLUGINHOST_LV2
        else
        {
            // The framework's LV2 world also holds whatever else is installed on the machine:
            // our bundle is added to it and our plug-in picked by its URI.
            format = std::make_unique<juce::LV2PluginFormat>();
            const auto bundle = juce::File (TARNWICK_LV2_BUNDLE);
            const auto found = format->searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()), false, false);
            identifier = found.contains (TARNWICK_LV2_URI) ? juce::String (TARNWICK_LV2_URI) : juce::String();
        }
#endif

        juce::OwnedArray<juce::PluginDescription> types;
        format->findAllTypesForFile (types, identifier);

        if (types.size() == 1)
            description = *types[0];
    }

    std::unique_ptr<juce::AudioPluginInstance> create (double rate = 48000.0, int block = 512)
    {
        juce::String error;
        auto instance = format->createInstanceFromDescription (description, rate, block, error);
        EXPECT_TRUE (error.isEmpty()) << error;
        return instance;
    }

    Format kind;
    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::String identifier;
    juce::PluginDescription description;
};

inline juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (auto* p : instance.getParameters())
        if (p->getName (1024) == name)
            return p;

    return nullptr;
}

inline const char* const parameterNames[] = {
    "Power", "Input Gain", "Dist", "Level", "Tone", "Output Gain", "Mix", "HQ", "Circuit Type", "Noise Gate"
};

// Parameter changes reach a hosted plug-in's processor inside its process call (an LV2
// plug-in has no other way), and a wrapper may run the processor's first preparation there too.
inline void runOneBlock (juce::AudioPluginInstance& instance)
{
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    juce::MidiBuffer midi;
    instance.processBlock (buffer, midi);
}

inline void startAudio (juce::AudioPluginInstance& instance)
{
    instance.prepareToPlay (48000.0, 64);
    runOneBlock (instance);
}
