#include "FactoryPresets.h"

namespace FactoryPresets
{
namespace
{
const juce::String pathPrefix = "factory:";
}

// LEVEL of each preset puts the demo riff's output within about 1 dB of the dry riff's loudness
// (a boost 3 to 4 dB above it): the table in the README, measured with the renderer. A boost is
// clean: its input is padded down so that the circuit barely clips (under 10 % THD on a -12 dBFS
// sine) and its output made up; the edge of breakup is padded less, so that it breaks up only
// when dug into.
const std::vector<FactoryPreset>& bank()
{
    // clang-format off
    static const std::vector<FactoryPreset> presets {
        //  name                   circuit tone  dist level gate  in    out   mix
        { "Classic Boost",         0,      55.0f,  0.0f, 18.2f, 0.0f, -24.0f, 24.0f, 100.0f },
        { "Classic Crunch",        0,      50.0f, 45.0f, 32.9f, 10.0f, 0.0f, 0.0f, 100.0f },
        { "Classic Lead",          0,      58.0f, 88.0f, 28.9f, 22.0f, 0.0f, 0.0f, 100.0f },
        { "Stock Edge of Breakup", 1,      55.0f, 18.0f, 14.4f, 0.0f, -12.0f, 12.0f, 100.0f },
        { "Stock Rhythm",          1,      45.0f, 55.0f, 29.2f, 12.0f, 0.0f, 0.0f, 100.0f },
        { "Stock Solo",            1,      66.0f, 82.0f, 25.1f, 18.0f, 0.0f, 0.0f, 100.0f },
        { "Fat Boost",             2,      52.0f,  8.0f, 74.0f, 0.0f, -18.0f, 18.0f, 100.0f },
        { "Fat Chug",              2,      38.0f, 70.0f, 22.7f, 30.0f, 0.0f, 0.0f, 100.0f },
        { "Fat Wall of Fuzz",      2,      48.0f, 100.0f, 22.2f, 35.0f, 0.0f, 0.0f, 100.0f },
        { "K Sparkle Boost",       3,      72.0f, 10.0f, 12.9f, 0.0f, -20.0f, 20.0f, 100.0f },
        { "K Blues Drive",         3,      48.0f, 40.0f, 17.0f, 8.0f,  0.0f, 0.0f, 100.0f },
        { "K Scream",              3,      60.0f, 78.0f, 13.3f, 20.0f, 0.0f, 0.0f, 100.0f },
        { "JCM Push Boost",        4,      58.0f, 12.0f, 12.6f, 0.0f, -12.0f, 12.0f, 100.0f },
        { "JCM Crunch",            4,      52.0f, 50.0f, 10.5f, 12.0f, 0.0f, 0.0f, 100.0f },
        { "JCM Lead",              4,      62.0f, 90.0f, 9.2f, 25.0f, 0.0f, 0.0f, 100.0f },
        { "CGS Glass",             5,      64.0f, 15.0f, 21.5f, 0.0f,  0.0f, 0.0f, 100.0f },
        { "CGS Grit",              5,      46.0f, 52.0f, 14.7f, 10.0f, 0.0f, 0.0f, 100.0f },
        { "CGS Sustain",           5,      55.0f, 85.0f, 12.9f, 24.0f, 0.0f, 0.0f, 100.0f },
        { "Bass Clean Boost",      6,      50.0f, 10.0f, 28.5f, 0.0f, -18.0f, 18.0f, 70.0f },
        { "Bass Growl",            6,      42.0f, 55.0f, 38.1f, 10.0f, 0.0f, 0.0f, 55.0f },
        { "Bass Fuzz Blend",       6,      52.0f, 90.0f, 30.7f, 20.0f, 0.0f, 0.0f, 45.0f },
        { "Vintage Warm Boost",    7,      40.0f,  5.0f, 21.4f, 0.0f, -9.0f,  9.0f, 100.0f },
        { "Vintage Crunch",        7,      50.0f, 48.0f, 16.1f, 10.0f, 0.0f, 0.0f, 100.0f },
        { "Vintage Lead",          7,      60.0f, 80.0f, 12.6f, 20.0f, 0.0f, 0.0f, 100.0f },
    };
    // clang-format on
    return presets;
}

juce::String pathFor (const FactoryPreset& preset) { return pathPrefix + preset.name; }

bool isFactoryPath (const juce::String& path) { return path.startsWith (pathPrefix); }

const FactoryPreset* fromPath (const juce::String& path) { return isFactoryPath (path) ? named (path.substring (pathPrefix.length())) : nullptr; }

const FactoryPreset* named (const juce::String& name)
{
    for (const auto& preset : bank())
        if (name == preset.name)
            return &preset;

    return nullptr;
}
} // namespace FactoryPresets
