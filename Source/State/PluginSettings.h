#pragma once

#include <juce_core/juce_core.h>

// The settings shared by every instance: folder paths, the saved editor size and switches.
class PluginSettings
{
public:
    void loadSettings() {}

    bool newsfeedEnabled = false;
};
