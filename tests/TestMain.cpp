#include "State/PluginSettings.h"
#include "support/IsolatedHome.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    const auto home = makeIsolatedHome();

    int result = 0;
    {
        // The message manager lives on the main thread for the whole run, as it does in a host.
        juce::ScopedJuceInitialiser_GUI juce;

        // Processors and hosted plug-ins in tests never reach for the network: the newsfeed tests
        // start their own downloads against a server of their own.
        PluginSettings settings;
        settings.loadSettings();
        settings.newsfeedDisabled = true;
        settings.saveSettings();

        result = RUN_ALL_TESTS();
    }

    home.deleteRecursively();
    return result;
}
