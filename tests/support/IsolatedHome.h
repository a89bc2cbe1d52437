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
