#pragma once

#include <juce_core/juce_core.h>

// What a user or a file supplies, as the renderer's messages quote it: control characters (which
// could retitle or recolour a terminal) and the bytes of names that are not UTF-8 written as
// escapes, and a long text shortened, so that every message stays one readable line.
namespace render
{
// A text given on the command line or read from a file, at most maxCharacters of it.
juce::String shown (const juce::String& text, int maxCharacters = 80);

// A path, at most 400 characters of it.
juce::String shown (const juce::File& file);
} // namespace render
