/*
 * Picks input channels by name in two passes over the list, the second filling only the places
 * that the first left open.
 */
#include "JackInputChoice.h"

namespace JackInputChoice
{
juce::BigInteger preferredChannels (const juce::StringArray& channelNames, int numWanted)
{
    const auto isMonitor = [] (const juce::String& name) { return name.startsWithIgnoreCase ("monitor"); };

    if (std::none_of (channelNames.begin(), channelNames.end(), isMonitor))
        return {};

    juce::BigInteger chosen;
    auto count = 0;

    const auto take = [&] (auto&& wanted)
    {
        for (int i = 0; i < channelNames.size() && count < numWanted; ++i)
        {
            if (!chosen[i] && wanted (channelNames[i]))
            {
                chosen.setBit (i);
                ++count;
            }
        }
    };

    // Given monitor_1, monitor_2, capture_1 and capture_2 with two wanted, this pass sets bits 2
    // and 3, and the next finds the count already reached.
    take ([] (const juce::String& name) { return name.startsWithIgnoreCase ("capture"); });
    take ([&] (const juce::String& name) { return !isMonitor (name); });
    return chosen;
}
} // namespace JackInputChoice
