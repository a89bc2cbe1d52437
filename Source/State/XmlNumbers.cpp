#include "XmlNumbers.h"

#include <charconv>
#include <cmath>
#include <limits>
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

// Whether a decimal number's magnitude is 1 or more: its first non-zero digit, by the exponent,
// stands at or before the decimal point.
bool magnitudeAtLeastOne (const std::string& number)
{
    auto digits = number.find_first_not_of ("+-");
    const auto exponent = number.find_first_of ("eE");
    const auto mantissa = number.substr (digits, exponent == std::string::npos ? std::string::npos : exponent - digits);
    const auto point = std::min (mantissa.find ('.'), mantissa.size());
    const auto first = mantissa.find_first_of ("123456789");

    if (first == std::string::npos)
        return false;

    long long power = first < point ? (long long) (point - first) - 1 : -(long long) (first - point);

    if (exponent != std::string::npos)
    {
        long long value = 0;
        const auto text = number.c_str() + exponent + 1;
        const auto [end, failure] = std::from_chars (text + (*text == '+' ? 1 : 0), number.c_str() + number.size(), value);

        // An exponent beyond a long long decides alone.
        if (failure == std::errc::result_out_of_range)
            return *text != '-';

        power += value;
    }

    return power >= 0;
}
} // namespace

double parseNumber (const juce::String& text) noexcept
{
    const auto number = leadingNumberText (text);

    if (number.empty())
        return 0.0;

    // The standard library's conversion knows no locale, whatever the host set: a decimal point
    // is always a point. It reads the longest number at the start, correctly rounded, as the C
    // library's strtod does, but takes no plus sign.
    if (number[0] == '+' && (number.size() == 1 || number[1] == '+' || number[1] == '-'))
        return 0.0;

    const auto start = number.c_str() + (number[0] == '+' ? 1 : 0);
    auto value = 0.0;
    const auto [end, failure] = std::from_chars (start, number.c_str() + number.size(), value);

    // Beyond the range of a double: infinite or zero, with the sign, as strtod gives.
    if (failure == std::errc::result_out_of_range)
        value = std::copysign (magnitudeAtLeastOne (std::string (start, end)) ? std::numeric_limits<double>::infinity() : 0.0,
                               *start == '-' ? -1.0 : 1.0);
    else if (failure != std::errc())
        value = 0.0;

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
