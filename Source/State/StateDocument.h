#pragma once

#include <juce_core/juce_core.h>

class TarnwickAudioProcessor;

// The one XML document ("Tarnwick_Preset") in which the pedal's sound is stored: host chunks and
// preset files hold it. Written from and applied to the processor's parameters, preset name and
// editor size; the editor size and HQ only in host chunks, and HQ and the editor size read back
// only by a host's state restore.
class StateDocument
{
public:
    explicit StateDocument (TarnwickAudioProcessor& processor);

    // Fills a root element from the current state (no editor size or HQ while a preset is saved).
    void write (juce::XmlElement& root) const;

    // Applies a root element; documents of another kind change nothing but the flag that keeps a
    // restored state over the first preparation.
    void read (const juce::XmlElement& root);

    // The document of a host's state: the sound, the preset, the editor's size, HQ and the A/B
    // slot not shown.
    std::unique_ptr<juce::XmlElement> createHostState() const;

    // A host's state restore, from the document or from the framework's binary chunk around it.
    void restoreHostState (const juce::XmlElement& document);
    void restoreHostChunk (const void* data, int sizeInBytes);

private:
    void enterStateSetter();
    void applyHostState (const juce::XmlElement& document);

    TarnwickAudioProcessor& processor;

    // When the host's state setter was last entered: the editor size and HQ are taken from a
    // document read within 199 ms of it. Closed until the setter has run once.
    juce::uint32 stateRestoreTime = 0;
    bool stateSetterEntered = false;
};
