#pragma once

#include <juce_graphics/juce_graphics.h>

// The typefaces compiled into the plug-in: the text font in its two cuts and the icon font.
// Each is created once per process, on first use, and shared by every editor.
namespace EmbeddedFonts
{
juce::Typeface::Ptr regularTypeface();
juce::Typeface::Ptr boldTypeface();
juce::Typeface::Ptr iconTypeface();

juce::Font regular (float height);
juce::Font bold (float height);
juce::Font icons (float height);
} // namespace EmbeddedFonts
