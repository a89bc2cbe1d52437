// The JSON half of the safe reader: a strict check of the grammar before the framework's parser
// sees the text.

#include "SafeDocumentReader.h"
#include "Utf8Check.h"

#include <cstring>

namespace SafeDocumentReader
{
namespace
{
bool isHexDigit (char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isDigit (char c) { return c >= '0' && c <= '9'; }

// Reads the digits at text[i], at most maxDigits of them; returns how many there were, or -1
// when there are more.
int countDigits (const char* text, size_t size, size_t i, int maxDigits)
{
    int count = 0;

    while (i + (size_t) count < size && isDigit (text[i + (size_t) count]))
        if (++count > maxDigits)
            return -1;

    return count;
}

// A JSON number at text[i], in the shapes the framework's parser reads without overflowing:
// returns the index after it, or 0 when it is refused.
size_t skipNumber (const char* text, size_t size, size_t i)
{
    if (text[i] == '-')
        ++i;

    if (i >= size || !isDigit (text[i]))
        return 0;

    if (text[i] == '0')
    {
        ++i;
    }
    else
    {
        const auto digits = countDigits (text, size, i, 15);

        if (digits < 0)
            return 0;

        i += (size_t) digits;
    }

    if (i < size && text[i] == '.')
    {
        const auto digits = countDigits (text, size, ++i, 15);

        if (digits <= 0)
            return 0;

        i += (size_t) digits;
    }

    if (i < size && (text[i] == 'e' || text[i] == 'E'))
    {
        ++i;

        if (i < size && (text[i] == '+' || text[i] == '-'))
            ++i;

        const auto digits = countDigits (text, size, i, 3);

        if (digits <= 0)
            return 0;

        i += (size_t) digits;
    }

    // The framework reads a number up to the next delimiter; anything glued to it is refused.
    if (i < size && (isDigit (text[i]) || text[i] == '.' || text[i] == 'e' || text[i] == 'E' || text[i] == '-' || text[i] == '+'))
        return 0;

    return i;
}

// A JSON string starting at the quote text[i]: returns the index after its closing quote, or 0
// when it is unfinished or holds an escape that is not plain JSON or names a surrogate or NUL.
size_t skipString (const char* text, size_t size, size_t i)
{
    for (++i; i < size; ++i)
    {
        if (text[i] == '"')
            return i + 1;

        // Control characters stand in JSON strings only as escapes.
        if ((unsigned char) text[i] < 0x20)
            return 0;

        if (text[i] != '\\')
            continue;

        if (++i >= size)
            return 0;

        if (text[i] == 'u')
        {
            if (i + 4 >= size)
                return 0;

            for (size_t k = 1; k <= 4; ++k)
                if (!isHexDigit (text[i + k]))
                    return 0;

            const auto code = juce::String (text + i + 1, 4).getHexValue32();

            if (code == 0 || (code >= 0xd800 && code <= 0xdfff))
                return 0;

            i += 4;
        }
        else if (juce::String ("\"\\/bfnrt").indexOfChar ((juce::juce_wchar) (unsigned char) text[i]) < 0)
        {
            return 0;
        }
    }

    return 0;
}

bool isJsonSpace (char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Whether the text is one strict JSON value (RFC 8259) nested at most maxDepth deep, with the
// numbers and strings above. The framework's parser reads more than JSON (single-quoted
// strings, for one), and whatever it reads beyond the grammar could hide nesting or numbers
// from a looser check: only the grammar itself is let through.
bool isAcceptableJson (const char* text, size_t size)
{
    enum class Want
    {
        value,
        valueOrClose,
        keyOrClose,
        key,
        colon,
        commaOrClose
    };

    char open[maxDepth];
    int depth = 0;
    auto want = Want::value;
    auto complete = false;
    size_t i = 0;

    const auto literalAt = [&] (const char* word)
    {
        const auto length = std::strlen (word);
        return size - i >= length && std::memcmp (text + i, word, length) == 0;
    };

    for (;;)
    {
        while (i < size && isJsonSpace (text[i]))
            ++i;

        if (i >= size)
            return complete;

        if (complete)
            return false;

        const auto c = text[i];
        auto valueEnded = false;

        switch (want)
        {
            case Want::valueOrClose:
            case Want::value:
                if (want == Want::valueOrClose && c == ']')
                {
                    ++i;
                    --depth;
                    valueEnded = true;
                }
                else if (c == '[' || c == '{')
                {
                    if (depth >= maxDepth)
                        return false;

                    open[depth++] = c;
                    want = c == '[' ? Want::valueOrClose : Want::keyOrClose;
                    ++i;
                }
                else if (c == '"')
                {
                    if ((i = skipString (text, size, i)) == 0)
                        return false;

                    valueEnded = true;
                }
                else if (c == '-' || isDigit (c))
                {
                    if ((i = skipNumber (text, size, i)) == 0)
                        return false;

                    valueEnded = true;
                }
                else if (literalAt ("true") || literalAt ("null"))
                {
                    i += 4;
                    valueEnded = true;
                }
                else if (literalAt ("false"))
                {
                    i += 5;
                    valueEnded = true;
                }
                else
                {
                    return false;
                }
                break;

            case Want::keyOrClose:
            case Want::key:
                if (want == Want::keyOrClose && c == '}')
                {
                    ++i;
                    --depth;
                    valueEnded = true;
                }
                else if (c == '"' && (i = skipString (text, size, i)) != 0)
                {
                    want = Want::colon;
                }
                else
                {
                    return false;
                }
                break;

            case Want::colon:
                if (c != ':')
                    return false;

                ++i;
                want = Want::value;
                break;

            case Want::commaOrClose:
                if (c == ',')
                {
                    ++i;
                    want = open[depth - 1] == '[' ? Want::value : Want::key;
                }
                else if (c == (open[depth - 1] == '[' ? ']' : '}'))
                {
                    ++i;
                    --depth;
                    valueEnded = true;
                }
                else
                {
                    return false;
                }
                break;
        }

        if (valueEnded)
        {
            complete = depth == 0;
            want = Want::commaOrClose;
        }
    }
}
} // namespace

juce::Result parseJson (const void* data, size_t numBytes, juce::var& result)
{
    result = juce::var();
    const auto* text = static_cast<const char*> (data);

    if (data == nullptr || numBytes > maxDocumentBytes || !isValidUtf8 (data, numBytes) || !isAcceptableJson (text, numBytes))
        return juce::Result::fail ("refused");

    return juce::JSON::parse (juce::String::fromUTF8 (text, (int) numBytes), result);
}
} // namespace SafeDocumentReader
