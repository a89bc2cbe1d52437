#include "NewsfeedService.h"

#include "ScrambledText.h"
#include "State/PluginSettings.h"

namespace
{
constexpr ScrambledText builtInAddress ("https://news.quorvance.example", 0x5a);
constexpr ScrambledText builtInPath ("/v1/feed", 0x3c);
constexpr ScrambledText builtInCredentials ("tarnwick-plugin:4a7f09c2e31b58d6", 0x71);
constexpr ScrambledText builtInTag ("tarnwick", 0x47);
} // namespace

NewsfeedService NewsfeedService::builtIn()
{
    return { builtInAddress.unscramble(), builtInPath.unscramble(), builtInCredentials.unscramble(), builtInTag.unscramble() };
}

NewsfeedService NewsfeedService::fromSettings (const PluginSettings& settings)
{
    auto service = builtIn();

    auto replace = [] (juce::String& value, const juce::String& setting)
    {
        if (setting.isNotEmpty())
            value = setting;
    };

    replace (service.address, settings.newsfeedAddress);
    replace (service.path, settings.newsfeedPath);
    replace (service.credentials, settings.newsfeedCredentials);
    replace (service.productTag, settings.newsfeedProductTag);
    return service;
}

bool NewsfeedService::isAllowedAddress (const juce::String& address)
{
    const auto scheme = address.upToFirstOccurrenceOf ("://", false, false).toLowerCase();
    const auto location = address.fromFirstOccurrenceOf ("://", false, false).upToFirstOccurrenceOf ("/", false, false);
    const auto host =
        (location.startsWith ("[") ? location.upToFirstOccurrenceOf ("]", true, false) : location.upToFirstOccurrenceOf (":", false, false))
            .toLowerCase();

    if (host.isEmpty() || location.containsChar ('@'))
        return false;

    if (scheme == "https")
        return true;

    const auto isLoopbackV4 =
        host.startsWith ("127.") && host.containsOnly ("0123456789.") && juce::StringArray::fromTokens (host, ".", {}).size() == 4;
    return scheme == "http" && (host == "localhost" || host == "[::1]" || isLoopbackV4);
}
