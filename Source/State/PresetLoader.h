#pragma once

#include "FactoryPresets.h"

#include <juce_core/juce_core.h>

class TarnwickAudioProcessor;

// Applies presets to the processor: preset files, the factory bank (as the preset documents its
// entries stand for), the host's own preset list and the init preset of the presets folder.
class PresetLoader
{
public:
    explicit PresetLoader (TarnwickAudioProcessor& processor);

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

private:
    TarnwickAudioProcessor& processor;
};
