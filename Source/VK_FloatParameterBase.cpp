/*
 * Converts between the normalised 0..1 value that hosts exchange and the plain value in the
 * parameter's own unit, clamping on the normalised side.
 */
#include "VK_FloatParameterBase.h"

#include <cmath>

// The default is only recorded here; the stored value stays 0 until a subclass's setValue writes
// it.
VK_FloatParameterBase::VK_FloatParameterBase (const juce::String& parameterID,
                                              const juce::String& parameterName,
                                              juce::NormalisableRange<float> valueRange,
                                              const juce::String& unitText,
                                              float defaultPlain) :
    juce::AudioProcessorParameterWithID (juce::ParameterID { parameterID, 1 },
                                         parameterName,
                                         juce::AudioProcessorParameterWithIDAttributes()
                                             .withCategory (juce::AudioProcessorParameter::genericParameter)
                                             .withMeta (false)
                                             .withAutomatable (true)
                                             .withInverted (false)),
    defaultPlainValue (defaultPlain), unitLabel (unitText), range (valueRange)
{
}

// For a range of -24..24 a plain default of 0 becomes 0.5.
float VK_FloatParameterBase::getDefaultValue() const { return juce::jlimit (0.0f, 1.0f, range.convertTo0to1 (defaultPlainValue)); }

// Ignores the length limit, so the name always comes back whole.
juce::String VK_FloatParameterBase::getName (int) const { return name; }

// Clamping first keeps the result inside the range: 1.2 gives the same as 1.0.
float VK_FloatParameterBase::toPlainValue (float normalised) const { return range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, normalised)); }

// So 2.5 gives 2 and 3.5 gives 4.
float VK_FloatParameterBase::getPlainValueRounded() const
{
    // nearbyint rounds halfway values to the even neighbour in the default rounding mode
    return std::nearbyint (getPlainValue());
}
