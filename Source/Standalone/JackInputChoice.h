#pragma once

#include <juce_core/juce_core.h>

// Which of an input device's channels the standalone app listens to when the user has not
// chosen. A JACK client that stands for a whole sound card (as PipeWire shows a desktop card)
// offers its monitor ports (what the card plays) beside its capture ports (what it records), the
// monitors often first: the first channels would have the pedal hear its own output instead of
// the guitar. The capture ports are taken first, then any other ports but monitors.
namespace JackInputChoice
{
// The channels to open, numWanted of them at most, for the device's channel names (as JACK
// names its ports, without the client's name); empty when the device offers no monitor ports,
// so that the first channels stay the choice.
juce::BigInteger preferredChannels (const juce::StringArray& channelNames, int numWanted);
} // namespace JackInputChoice
