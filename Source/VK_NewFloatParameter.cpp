#include "VK_NewFloatParameter.h"

#include "DSP/CircuitModel.h"
#include "State/XmlNumbers.h"
#include "TarnwickAudioProcessor.h"

#include <cmath>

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
        owner.footswitchChanged (v);
    }
    else if (kind == Kind::circuitType)
    {
        owner.circuitIndex.store (circuitTypeFor (v), std::memory_order_relaxed);
    }

    owner.parametersDirty.store (true, std::memory_order_release);
}

int VK_NewFloatParameter::getNumSteps() const
{
    if (kind == Kind::power || kind == Kind::hq)
        return 2;

    // One step per circuit, so that hosts list the circuits by name (an LV2 bundle describes
    // them as the parameter's scale points).
    if (kind == Kind::circuitType)
        return CircuitModel::numTypes;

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
            return CircuitModel::typeName (circuitTypeFor (normalisedValue));
        case Kind::other:
            break;
    }

    return juce::String (toPlainValue (normalisedValue), 1) + " " + unitLabel;
}

int VK_NewFloatParameter::circuitTypeFor (float normalisedValue) noexcept
{
    const auto v = normalisedValue > 1.0f ? 1.0f : (normalisedValue >= 0.0f ? normalisedValue : 0.0f);
    return juce::jlimit (0, CircuitModel::numTypes - 1, (int) std::lround ((double) v * (CircuitModel::numTypes - 1)));
}

float VK_NewFloatParameter::getValueForText (const juce::String& text) const
{
    if (kind == Kind::circuitType)
    {
        // A circuit's name as the hosts show it, the editor's shorter label, or its number.
        const auto wanted = text.trim();

        for (int type = 0; type < CircuitModel::numTypes; ++type)
        {
            const juce::String circuit (CircuitModel::typeName (type));

            if (wanted.equalsIgnoreCase (circuit) || (wanted.length() >= 3 && circuit.startsWithIgnoreCase (wanted)))
                return range.convertTo0to1 ((float) type);
        }

        if (wanted.length() == 1 && wanted[0] >= '0' && wanted[0] < '0' + CircuitModel::numTypes)
            return range.convertTo0to1 ((float) (wanted[0] - '0'));

        return getValue();
    }

    const auto plain = juce::jlimit ((double) range.start, (double) range.end, parseNumber (text));
    return juce::jlimit (0.0f, 1.0f, range.convertTo0to1 ((float) plain));
}

juce::StringArray VK_NewFloatParameter::getAllValueStrings() const
{
    // Every parameter reports itself discrete, most with the framework's default step count of
    // 2^31 - 1: listing a text for each of those steps would never finish, so only the two-state
    // parameters and the circuit list theirs.
    if (getNumSteps() > CircuitModel::numTypes)
        return {};

    return VK_FloatParameterBase::getAllValueStrings();
}
