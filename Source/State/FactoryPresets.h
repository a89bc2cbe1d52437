#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// The presets that ship inside the plug-in: three or more per circuit type, read-only, listed
// ahead of the user's presets and stepped through with them. Each is a plain set of control
// values in the controls' own units; its document is built when it is loaded.
struct FactoryPreset
{
    const char* name;
    int circuit;
    float tone, dist, level;     // percent
    float gate;                  // percent
    float inputGain, outputGain; // dB
    float mix;                   // percent
};

namespace FactoryPresets
{
// The bank's name, as the preset menu's sub-menu shows it.
inline constexpr const char* bankName = "Tarnwick Factory";

const std::vector<FactoryPreset>& bank();

// Entries of the preset lists stand for a factory preset by a path that no file can have.
juce::String pathFor (const FactoryPreset& preset);
bool isFactoryPath (const juce::String& path);

// The preset a list path or a name stands for, or nullptr.
const FactoryPreset* fromPath (const juce::String& path);
const FactoryPreset* named (const juce::String& name);
} // namespace FactoryPresets
