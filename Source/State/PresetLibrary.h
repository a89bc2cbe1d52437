#pragma once

#include <juce_core/juce_core.h>

class TarnwickAudioProcessor;
class PresetList;

// The preset commands behind the editor's preset buttons and menu, on the message thread:
// loading the menu's entry, saving, deleting, randomising and reloading.
class PresetLibrary
{
public:
    explicit PresetLibrary (TarnwickAudioProcessor& processor);

    // Loads the list's entry at index unless it is the one loaded last. Returns whether it did.
    bool loadFromList (const PresetList& list, int index);

    // Writes the current sound as a preset file named after the file, and makes it the current
    // preset. Returns whether the file was written.
    bool savePreset (const juce::File& file);

    // Deletes a preset file; an empty path or a failed deletion changes nothing.
    bool deletePreset (const juce::File& file);

    // Draws one value for every parameter and sets the unlocked ones that take part.
    void randomiseParameters (juce::Random& random);

    // Reloads a preset from its file and clears the modified mark.
    void resetPreset (const juce::File& file);

private:
    TarnwickAudioProcessor& processor;
};
