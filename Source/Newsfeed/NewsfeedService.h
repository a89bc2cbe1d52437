#pragma once

#include <juce_core/juce_core.h>

class PluginSettings;

// Where and as whom the newsfeed is fetched, and the product tag the service files our items
// under. The built-in values are defaults that the settings file can replace; none of them is
// ever logged or shown.
struct NewsfeedService
{
    juce::String address;
    juce::String path;
    juce::String credentials;
    juce::String productTag;

    static NewsfeedService builtIn();
    static NewsfeedService fromSettings (const PluginSettings& settings);

    // Requests go over https; plain http only to this machine (loopback), for local testing.
    static bool isAllowedAddress (const juce::String& address);
};
