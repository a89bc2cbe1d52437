// Writes the LV2 bundle's description (manifest.ttl, Tarnwick.ttl, presets.ttl) beside its
// binary, from the plug-in itself; run by the build.
//
//     tarnwick-lv2-bundle BUNDLE_FOLDER BINARY_NAME

#include "Lv2/Lv2Description.h"

#include <juce_events/juce_events.h>

#include <cstdio>

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::fputs ("usage: tarnwick-lv2-bundle BUNDLE_FOLDER BINARY_NAME\n", stderr);
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    juce::String error;

    if (!Lv2Description::writeBundle (juce::File (juce::String::fromUTF8 (argv[1])), juce::String::fromUTF8 (argv[2]), error))
    {
        std::fprintf (stderr, "tarnwick-lv2-bundle: %s\n", error.toRawUTF8());
        return 1;
    }

    return 0;
}
