/*
 * Decodes one sequence at a time: the lead byte fixes the length and the smallest code point
 * allowed, and the bytes after it supply six bits each. Empty input passes.
 */
#include "Utf8Check.h"

#include <juce_core/juce_core.h>

#include <cstdint>

namespace SafeDocumentReader
{
bool isValidUtf8 (const void* data, size_t numBytes)
{
    const auto* bytes = static_cast<const unsigned char*> (data);
    size_t i = 0;

    while (i < numBytes)
    {
        const auto lead = bytes[i];

        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        int length = 0;
        juce::uint32 minimum = 0, code = 0;

        // 0xc0 and 0xc1 are left out because they could only begin overlong forms of ASCII.
        if (lead >= 0xc2 && lead <= 0xdf)
        {
            length = 2;
            minimum = 0x80;
            code = lead & 0x1fu;
        }
        else if (lead >= 0xe0 && lead <= 0xef)
        {
            length = 3;
            minimum = 0x800;
            code = lead & 0x0fu;
        }
        else if (lead >= 0xf0 && lead <= 0xf4)
        {
            length = 4;
            minimum = 0x10000;
            code = lead & 0x07u;
        }
        else
        {
            return false;
        }

        // A sequence cut off by the end of the data is refused before its missing bytes are read.
        if (i + (size_t) length > numBytes)
            return false;

        for (int k = 1; k < length; ++k)
        {
            const auto next = bytes[i + (size_t) k];

            if ((next & 0xc0) != 0x80)
                return false;

            code = (code << 6) | (next & 0x3fu);
        }

        // For example, e0 80 af decodes to 0x2f, below the 0x800 minimum for three bytes, and ed
        // a0 80 gives the surrogate 0xd800.
        if (code < minimum || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false;

        i += (size_t) length;
    }

    return true;
}
} // namespace SafeDocumentReader
