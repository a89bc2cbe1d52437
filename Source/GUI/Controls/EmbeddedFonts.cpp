/*
 * Turns font files linked into the binary into JUCE typefaces and makes fonts of a requested
 * height from them. The font functions go through the typeface functions, where a function-local
 * static keeps the loaded typeface, so later calls just copy a reference-counted pointer.
 */
#include "EmbeddedFonts.h"

#include <BinaryData.h>

namespace EmbeddedFonts
{
juce::Typeface::Ptr regularTypeface()
{
    static const juce::Typeface::Ptr typeface =
        juce::Typeface::createSystemTypefaceFor (BinaryData::PTSansRegular_ttf, (size_t) BinaryData::PTSansRegular_ttfSize);
    return typeface;
}

juce::Typeface::Ptr boldTypeface()
{
    static const juce::Typeface::Ptr typeface =
        juce::Typeface::createSystemTypefaceFor (BinaryData::PTSansBold_ttf, (size_t) BinaryData::PTSansBold_ttfSize);
    return typeface;
}

juce::Typeface::Ptr iconTypeface()
{
    static const juce::Typeface::Ptr typeface =
        juce::Typeface::createSystemTypefaceFor (BinaryData::FontAwesome_ttf, (size_t) BinaryData::FontAwesome_ttfSize);
    return typeface;
}

// withHeight overrides the height the Font starts with, so the caller's value decides.
juce::Font regular (float height) { return juce::Font (regularTypeface()).withHeight (height); }
juce::Font bold (float height) { return juce::Font (boldTypeface()).withHeight (height); }
juce::Font icons (float height) { return juce::Font (iconTypeface()).withHeight (height); }
} // namespace EmbeddedFonts
