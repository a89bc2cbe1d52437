#pragma once

#include <juce_core/juce_core.h>

// The LV2 bundle's description, written from the plug-in itself (its parameters, circuit names
// and factory bank), so that the bundle always says what the binary does: manifest.ttl (what
// the bundle holds), Tarnwick.ttl (the plug-ins' ports and the UI) and presets.ttl (the factory
// bank, in the editor's order).
namespace Lv2Description
{
// Writes the three files into the bundle's folder for the binary of the given file name.
// False, with a reason, when a file cannot be written.
bool writeBundle (const juce::File& bundle, const juce::String& binaryName, juce::String& error);
} // namespace Lv2Description
