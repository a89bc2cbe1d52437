/*
 * Accepts an address only if, once trimmed, it has an http or https scheme and a domain, then
 * hands it to a replaceable function.
 */
#include "WebLinks.h"

namespace WebLinks
{
bool isWebAddress (const juce::String& address)
{
    const juce::URL url (address.trim());
    const auto scheme = url.getScheme().toLowerCase();
    return (scheme == "http" || scheme == "https") && url.getDomain().isNotEmpty();
}

bool open (const juce::String& address)
{
    if (!isWebAddress (address))
        return false;

    opener() (juce::URL (address.trim()));
    return true;
}

std::function<void (const juce::URL&)>& opener()
{
    // Created on first use and kept, so a replacement assigned through the reference stays.
    static std::function<void (const juce::URL&)> openInBrowser = [] (const juce::URL& url) { url.launchInDefaultBrowser(); };
    return openInBrowser;
}
} // namespace WebLinks
