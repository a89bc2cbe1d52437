#pragma once

#include <juce_core/juce_core.h>

class TarnwickAudioProcessor;

// The preset commands behind the editor's preset buttons and menu, on the message thread:
// loading an entry, saving, deleting, randomising and resetting. The current preset is the one
// the processor names by currentPresetName and currentPresetPath.
class PresetLibrary
{
public:
    explicit PresetLibrary (TarnwickAudioProcessor& processor);

    // Loads the preset an entry of the preset lists stands for (always, also when it is the
    // current one) and makes it the current preset, unmodified. False, and nothing changed,
    // when it cannot be read.
    bool load (const juce::String& path, const juce::String& name);

    // Writes the current sound as a preset file named after the file and makes it the current
    // preset, unmodified. The file is written beside its place and moved there only when
    // complete, so that a failed save leaves an existing file as it was; a failure changes
    // nothing else and says what failed and where.
    juce::Result savePreset (const juce::File& file);

    // Deletes a preset file; says what failed when it cannot.
    juce::Result deletePreset (const juce::File& file);

    // Draws one value for every parameter and sets the unlocked ones that take part.
    void randomiseParameters (juce::Random& random);

    // Reloads the current preset; with none, returns every unlocked control but HQ to its
    // default and the name to the default one. Clears the modified mark unless the file cannot
    // be read any more (false).
    bool resetPreset();

    // A name a preset file may carry, or an empty string when the name is not allowed (empty,
    // or holding characters a preset cannot keep).
    static juce::String allowedName (const juce::String& name);

private:
    TarnwickAudioProcessor& processor;
};
