#include "XmlNumbers.h"

#include <clocale>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <string>

namespace
{
// The text of the leading number: white space skipped, then the characters a decimal number
// can hold. Hexadecimal, "inf" and "nan" forms end at their first letter, as the framework's
// reader ends them.
std::string leadingNumberText (const juce::String& text)
{
    auto p = text.getCharPointer().findEndOfWhitespace();
    std::string result;

    for (auto c = *p; c != 0 && (juce::CharacterFunctions::isDigit (c) || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-'); c = *++p)
        result.push_back ((char) c);

    return result;
}
} // namespace

double parseNumber (const juce::String& text) noexcept
{
    const auto number = leadingNumberText (text);

    if (number.empty())
        return 0.0;

    // The C locale, whatever the host set: a decimal point is always a point.
    static const auto cLocale = newlocale (LC_ALL_MASK, "C", nullptr);
    const auto value = strtod_l (number.c_str(), nullptr, cLocale);
    return value == value ? value : 0.0;
}

int parseInteger (const juce::String& text) noexcept
{
    auto p = text.getCharPointer().findEndOfWhitespace();
    const auto negative = *p == '-';

    if (*p == '-' || *p == '+')
        ++p;

    juce::int64 value = 0;

    for (; juce::CharacterFunctions::isDigit (*p); ++p)
        value = juce::jmin ((juce::int64) std::numeric_limits<int>::max() + 1, value * 10 + (*p - '0'));

    value = negative ? -value : value;
    return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(), (juce::int64) std::numeric_limits<int>::max(), value);
}
