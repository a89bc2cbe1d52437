#include "State/PluginSettings.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <unistd.h>

// Every test runs with a home folder of its own, so that nothing a processor or a hosted plug-in
// reads or writes below the user's folders can reach the real ones.
static juce::File makeIsolatedHome()
{
    // Test processes start side by side: the process ID keeps their homes apart.
    auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getNonexistentChildFile ("tarnwick-test-home-" + juce::String ((int) getpid()), "", false);
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    unsetenv ("XDG_CONFIG_HOME");
    unsetenv ("XDG_DATA_HOME");
    unsetenv ("XDG_DOCUMENTS_DIR");
    return home;
}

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
