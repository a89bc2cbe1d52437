/*
 * Walks the text one character at a time, copying it or writing its escape, and adds the full
 * length when the limit cuts it short.
 */
#include "UserText.h"

namespace render
{
juce::String shown (const juce::String& text, int maxCharacters)
{
    juce::String result;
    auto count = 0;
    auto p = text.getCharPointer();

    // The limit counts characters read, not written: 80 control characters at four each, such as
    // \x1b, give 320.
    for (; !p.isEmpty() && count < maxCharacters; ++count)
    {
        const auto c = p.getAndAdvance();

        if (c == '\n')
            result << "\\n";
        else if (c == '\t')
            result << "\\t";
        else if (c < 0x20 || (c >= 0x7f && c < 0xa0))
            result << "\\x" << juce::String::toHexString ((int) c).paddedLeft ('0', 2);
        else if (c >= 0xdc80 && c <= 0xdcff) // a byte of a name that is not UTF-8
            result << "\\x" << juce::String::toHexString ((int) (c - 0xdc00)).paddedLeft ('0', 2);
        else
            result << juce::String::charToString (c);
    }

    // Text is left only if the limit ended the loop, so one of exactly maxCharacters gets no
    // suffix.
    if (!p.isEmpty())
        result << "... (" << juce::String (text.length()) << " characters)";

    return result;
}

juce::String shown (const juce::File& file) { return shown (file.getFullPathName(), 400); }
} // namespace render
