#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <unistd.h>

// Gives the process a home folder of its own, so that nothing a processor or a hosted plug-in
// reads or writes below the user's folders can reach the real ones. Call it before the
// framework starts; delete the returned folder at the end.
inline juce::File makeIsolatedHome()
{
    // Test processes start side by side: the process ID keeps their homes apart.
    auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getNonexistentChildFile ("tarnwick-home-" + juce::String ((int) getpid()), "", false);
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    unsetenv ("XDG_CONFIG_HOME");
    unsetenv ("XDG_DATA_HOME");
    unsetenv ("XDG_DOCUMENTS_DIR");
    return home;
}
