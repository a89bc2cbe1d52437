#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// A float parameter with a linear range, a unit label shown in its text, and the flags that
// locking and randomising read. Values may be set from any thread, so they are atomics.
class VK_FloatParameterBase : public juce::AudioProcessorParameterWithID
{
public:
    VK_FloatParameterBase (const juce::String& parameterID,
                           const juce::String& parameterName,
                           juce::NormalisableRange<float> valueRange,
                           const juce::String& unitLabel,
                           float defaultPlainValue);

    float getValue() const override { return value.load (std::memory_order_relaxed); }
    float getDefaultValue() const override;
    juce::String getName (int maximumStringLength) const override;
    juce::String getLabel() const override { return {}; }
    juce::String getText (float normalisedValue, int maximumStringLength) const override = 0;
    float getValueForText (const juce::String& text) const override = 0;

    float getPlainValue() const { return toPlainValue (getValue()); }
    float toPlainValue (float normalised) const;
    float getPlainValueRounded() const;

    const float defaultPlainValue;
    const juce::String unitLabel;
    const juce::NormalisableRange<float> range;

    std::atomic<bool> isLocked { false };
    std::atomic<bool> unlockAllRequested { false };
    std::atomic<bool> includeInRandomise { true };

protected:
    std::atomic<float> value { 0.0f };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VK_FloatParameterBase)
};
