/*
 * Turns a knob's value into its text; without decimals, 3.7 with suffix " dB" becomes "4 dB".
 */
#include "KnobText.h"

juce::String knobTextForValue (const juce::Slider& slider, const juce::AudioProcessorParameter& parameter, double value)
{
    if (slider.getNumDecimalPlacesToDisplay() >= 1)
        return parameter.getText ((float) value, 2);

    return juce::String (juce::roundToInt (value)) + slider.getTextValueSuffix();
}
