/*
 * Turns file names from raw bytes into strings of valid UTF-8 and back, and cuts names that are
 * too long. validUtf8SequenceAt decides which bytes may stand as they are; pathFromBytes escapes
 * the others, and bytesOfPath folds each escape back into its byte. The two have to use the same
 * escape, or a path no longer opens its file.
 */
#include "FileNameBytes.h"

#include "FileSystem.h"

size_t validUtf8SequenceAt (const std::string& bytes, size_t i)
{
    const auto lead = (unsigned char) bytes[i];

    if (lead < 0x80)
        return 1;

    // 0xc0 and 0xc1 could only start overlong forms and 0xf5 upwards lies past U+10FFFF, so these
    // get 0, as a stray continuation byte does.
    const auto length = lead >= 0xc2 && lead <= 0xdf ? 2u : lead >= 0xe0 && lead <= 0xef ? 3u : lead >= 0xf0 && lead <= 0xf4 ? 4u : 0u;

    if (length == 0 || i + length > bytes.size())
        return 0;

    for (size_t k = 1; k < length; ++k)
        if (((unsigned char) bytes[i + k] & 0xc0) != 0x80)
            return 0;

    const auto second = (unsigned char) bytes[i + 1];

    // The second byte rules out overlong forms (e0, f0), surrogates (ed) and values past U+10FFFF
    // (f4). Refusing surrogates keeps an escape distinct from bytes on disk that look like one.
    if ((lead == 0xe0 && second < 0xa0) || (lead == 0xed && second > 0x9f) || (lead == 0xf0 && second < 0x90) || (lead == 0xf4 && second > 0x8f))
        return 0;

    return length;
}

juce::String pathFromBytes (const std::string& bytes)
{
    // U+DC00 + byte, for a byte of 0x80 or more, in UTF-8: ED B2 xx or ED B3 xx.
    const auto text = withValidUtf8 (bytes,
                                     [] (std::string& out, unsigned char byte)
                                     {
                                         // Byte 0xe9 becomes ED B3 A9, which is U+DCE9;
                                         // bytesOfPath takes 3 << 6 | 0x29 and has 0xe9 again.
                                         out += (char) 0xed;
                                         out += (char) (0xb0 | (byte >> 6));
                                         out += (char) (0x80 | (byte & 0x3f));
                                     });
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

std::string bytesOfPath (const juce::String& path)
{
    const std::string text (path.toRawUTF8());
    std::string bytes;
    bytes.reserve (text.size());

    for (size_t i = 0; i < text.size(); ++i)
    {
        const auto c = (unsigned char) text[i];

        if (c == 0xed && i + 2 < text.size() && ((unsigned char) text[i + 1] & 0xfe) == 0xb2)
        {
            bytes += (char) ((((unsigned char) text[i + 1] & 0x03) << 6) | ((unsigned char) text[i + 2] & 0x3f));
            i += 2;
        }
        else
        {
            bytes += (char) c;
        }
    }

    return bytes;
}

juce::String boundedName (const juce::String& name)
{
    if (name.getNumBytesAsUTF8() <= maxNameBytes)
        return name;

    auto end = name.getCharPointer();
    size_t bytes = 0;

    // end moves only past a character that fits: after 254 bytes, a two-byte character would make
    // 256, so the cut falls before it.
    for (auto next = end; !next.isEmpty(); end = next)
    {
        const auto length = juce::CharPointer_UTF8::getBytesRequiredFor (next.getAndAdvance());

        if (bytes + length > maxNameBytes)
            break;

        bytes += length;
    }

    return juce::String (name.getCharPointer(), end);
}

bool isFolderAt (const juce::String& path) { return FileSystem::kindOf (path) == FileSystem::Kind::folder; }
