#include "VK_NewFloatParameter.h"

#include "State/XmlNumbers.h"
#include "TarnwickAudioProcessor.h"

VK_NewFloatParameter::VK_NewFloatParameter (TarnwickAudioProcessor& ownerToUse,
                                            const juce::String& parameterID,
                                            const juce::String& parameterName,
                                            juce::NormalisableRange<float> valueRange,
                                            const juce::String& unitText,
                                            float defaultPlain) :
    VK_FloatParameterBase (parameterID, parameterName, valueRange, unitText, defaultPlain),
    owner (ownerToUse), kind (kindOf (parameterID))
{
}

VK_NewFloatParameter::Kind VK_NewFloatParameter::kindOf (const juce::String& id)
{
    if (id == "POWER")
        return Kind::power;
    if (id == "HQ")
        return Kind::hq;
    if (id == "MODS")
        return Kind::circuitType;
    return Kind::other;
}

void VK_NewFloatParameter::setValue (float newValue)
{
    // Hosts and stored documents can send anything; NaN and out-of-range values end up in 0..1.
    const auto v = newValue > 1.0f ? 1.0f : (newValue >= 0.0f ? newValue : 0.0f);
    value.store (v, std::memory_order_relaxed);

    if (kind == Kind::power)
    {
        if (owner.powerSmoother.target.load (std::memory_order_relaxed) != v)
            owner.powerSmoother.target.store (v, std::memory_order_relaxed);
    }
    else if (kind == Kind::circuitType)
    {
        owner.circuitIndex.store ((int) toPlainValue (v), std::memory_order_relaxed);
    }

    owner.parametersDirty.store (true, std::memory_order_release);
}

int VK_NewFloatParameter::getNumSteps() const
{
    if (kind == Kind::power || kind == Kind::hq)
        return 2;

    return juce::AudioProcessor::getDefaultNumParameterSteps();
}

juce::String VK_NewFloatParameter::getText (float normalisedValue, int) const
{
    switch (kind)
    {
        case Kind::power:
        case Kind::hq:
            return normalisedValue == 0.0f ? "Off" : "On";
        case Kind::circuitType:
            return owner.circuitName.load (std::memory_order_acquire);
        case Kind::other:
            break;
    }

    return juce::String (toPlainValue (normalisedValue), 1) + " " + unitLabel;
}

float VK_NewFloatParameter::getValueForText (const juce::String& text) const
{
    if (kind == Kind::circuitType)
        return 0.0f;

    const auto plain = juce::jlimit ((double) range.start, (double) range.end, parseNumber (text));
    return juce::jlimit (0.0f, 1.0f, range.convertTo0to1 ((float) plain));
}

juce::StringArray VK_NewFloatParameter::getAllValueStrings() const
{
    // Every parameter reports itself discrete, most with the framework's default step count of
    // 2^31 - 1: listing a text for each of those steps would never finish, so only the two-state
    // parameters list theirs.
    if (getNumSteps() > 2)
        return {};

    return VK_FloatParameterBase::getAllValueStrings();
}
