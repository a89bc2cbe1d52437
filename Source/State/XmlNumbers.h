#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

// Numbers in our XML files: whole values as plain integers ("0", "1"), others as the framework
// writes a double.
inline void setNumberAttribute (juce::XmlElement& element, const juce::Identifier& name, double value)
{
    if (std::isfinite (value) && value == std::floor (value) && std::abs (value) < 1.0e15)
        element.setAttribute (name, juce::String ((juce::int64) value));
    else
        element.setAttribute (name, value);
}
