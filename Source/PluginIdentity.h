#pragma once

#include <juce_core/juce_core.h>

// The identity the host, the settings file and the state document share. The build system
// defines the JucePlugin_ macros from one place, so each value exists exactly once.
namespace PluginIdentity
{
inline constexpr const char* pluginName = JucePlugin_Name;
inline constexpr const char* manufacturerName = JucePlugin_Manufacturer;
inline constexpr const char* versionString = JucePlugin_VersionString;
inline constexpr int versionCode = JucePlugin_VersionCode;
inline constexpr const char* webAddress = JucePlugin_ManufacturerWebsite;
inline constexpr const char* supportEmail = JucePlugin_ManufacturerEmail; // a mailto: address
// The URI of the LV2 plug-in, which sessions and presets name it by.
inline constexpr const char* lv2Uri = TARNWICK_LV2_URI;

// Component n of the version string ("2.1" gives 2, 1, 0); a missing component counts as 0.
inline int versionComponent (int n)
{
    juce::StringArray parts;
    parts.addTokens (versionString, ".", {});
    return juce::isPositiveAndBelow (n, parts.size()) ? parts[n].getIntValue() : 0;
}
} // namespace PluginIdentity
