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

// Numbers read from outside text. The framework's own string-to-number conversions overflow
// (undefined behaviour) on overlong digit runs and exponents; these read the same leading number
// (leading white space, a sign, digits, a point and an exponent; anything after it is ignored;
// no number gives 0) and saturate instead.
double parseNumber (const juce::String& text) noexcept;

// The leading whole number, clamped to the int range.
int parseInteger (const juce::String& text) noexcept;

inline double numberAttribute (const juce::XmlElement& element, juce::StringRef name, double defaultValue = 0.0)
{
    return element.hasAttribute (name) ? parseNumber (element.getStringAttribute (name)) : defaultValue;
}

inline int integerAttribute (const juce::XmlElement& element, juce::StringRef name, int defaultValue = 0)
{
    return element.hasAttribute (name) ? parseInteger (element.getStringAttribute (name)) : defaultValue;
}
