#include "PedalArt.h"

#include <juce_events/juce_events.h>

#include <iostream>

// Draws the pictures of the pedal face into Resources/Images. Run by hand (make art) when the
// art changes; its output is committed.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    if (argc != 2)
    {
        std::cerr << "usage: tarnwick-artgen RESOURCES_FOLDER" << std::endl;
        return 2;
    }

    const auto resources = juce::File::getCurrentWorkingDirectory().getChildFile (juce::CharPointer_UTF8 (argv[1]));
    const auto error = PedalArt::writeAll (resources.getChildFile ("Fonts"), resources.getChildFile ("Images"));

    if (error.isNotEmpty())
    {
        std::cerr << "tarnwick-artgen: " << error << std::endl;
        return 1;
    }

    return 0;
}
