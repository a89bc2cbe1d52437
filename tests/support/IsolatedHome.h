#pragma once

#include "State/PluginSettings.h"

#include <juce_core/juce_core.h>

#include <cstdlib>

#if !defined(_WIN32)
#include <unistd.h>
#endif

// Gives the process a home folder of its own, so that nothing a processor or a hosted plug-in
// reads or writes below the user's folders can reach the real ones. Call it before the
// framework starts; delete the returned folder at the end. On Linux the home folder itself is
// replaced; Windows takes the user's folders from the shell, so there the settings of every
// processor of this process are based in it instead.
inline juce::File makeIsolatedHome()
{
    // Test processes start side by side: the process ID keeps their homes apart.
#if defined(_WIN32)
    const auto id = juce::String::toHexString (juce::Random().nextInt64());
#else
    const auto id = juce::String ((int) getpid());
#endif
    auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("tarnwick-home-" + id, "", false);
    home.createDirectory();
#if defined(_WIN32)
    PluginSettings::setProcessBaseFolder (home.getChildFile ("Documents"));
#else
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    unsetenv ("XDG_CONFIG_HOME");
    unsetenv ("XDG_DATA_HOME");
    unsetenv ("XDG_DOCUMENTS_DIR");
#endif
    return home;
}

// Whether a plug-in hosted by this process stays in the tests' own folders. A hosted plug-in is
// a library with settings code of its own: on Linux the home given above reaches it; on
// Windows it takes the public documents folder from the shell, which is the tests' own only in
// the Wine prefix that scripts/test-windows makes (its account folders lie in the build folder,
// never in the user's home), and which says so in TARNWICK_TEST_ACCOUNT_FOLDERS.
inline bool hostedPluginsStayInTheTestsFolders()
{
#if defined(_WIN32)
    return juce::SystemStats::getEnvironmentVariable ("TARNWICK_TEST_ACCOUNT_FOLDERS", {}) == "own";
#else
    return true;
#endif
}

// The settings of every plug-in this process hosts, with the newsfeed off: tests never reach
// for the network (the newsfeed tests serve their own feed).
inline void keepHostedPluginsOffTheNetwork()
{
    const auto write = [] (const juce::File& baseFolder)
    {
        PluginSettings settings (baseFolder);
        settings.loadSettings();
        settings.newsfeedDisabled = true;
        settings.saveSettings();
    };

    write ({});
#if defined(_WIN32)
    if (hostedPluginsStayInTheTestsFolders())
        write (PluginSettings::systemBaseFolder());
#endif
}
