#pragma once

#include "VK_FloatParameterBase.h"

#include <array>

class TarnwickAudioProcessor;
class VK_NewFloatParameter;

// The parameters in host order: a parameter's index is its ID in the VST3 and its control port
// in the LV2 plug-ins, so new parameters are only ever appended.
inline constexpr size_t numParameters = 10;
using ParameterList = std::array<VK_NewFloatParameter*, numParameters>;

// The plug-in's parameter class. Setting a value raises the owner's dirty flag so the audio
// thread applies it at its next block; POWER and MODS also push their value straight into the
// fields the audio thread reads for them.
class VK_NewFloatParameter : public VK_FloatParameterBase
{
public:
    VK_NewFloatParameter (TarnwickAudioProcessor& owner,
                          const juce::String& parameterID,
                          const juce::String& parameterName,
                          juce::NormalisableRange<float> valueRange,
                          const juce::String& unitLabel,
                          float defaultPlainValue);

    void setValue (float newValue) override;
    int getNumSteps() const override;
    bool isDiscrete() const override { return true; }
    bool isMetaParameter() const override { return false; }
    juce::String getText (float normalisedValue, int maximumStringLength) const override;
    float getValueForText (const juce::String& text) const override;
    juce::StringArray getAllValueStrings() const override;

    // The circuit type that a normalised MODS value selects: the nearest step, so that a host's
    // value a hair off k/7 (a scale point written with six digits) selects circuit k.
    static int circuitTypeFor (float normalisedValue) noexcept;

    // The circuit type this parameter selects now (MODS only).
    int circuitType() const noexcept { return circuitTypeFor (getValue()); }

    TarnwickAudioProcessor& owner;

private:
    enum class Kind
    {
        power,
        hq,
        circuitType,
        other
    };

    static Kind kindOf (const juce::String& parameterID);

    const Kind kind;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VK_NewFloatParameter)
};
