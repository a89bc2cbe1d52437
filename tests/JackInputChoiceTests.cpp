#include "Standalone/JackInputChoice.h"

#include <gtest/gtest.h>

// The standalone app's input channels when the user has not chosen: a card's capture ports
// rather than the monitors of what it plays, as PipeWire and jackd name their ports.
TEST (JackInputChoice, CapturePortsBeforeMonitorsAndNothingWithoutMonitors)
{
    struct Case
    {
        const char* what;
        juce::StringArray names;
        int wanted;
        std::vector<int> chosen; // empty: keep the device's first channels
    };

    const Case cases[] = {
        { "PipeWire card, monitors first", { "monitor_FL", "monitor_FR", "capture_FL", "capture_FR" }, 2, { 2, 3 } },
        { "PipeWire card, capture first", { "capture_FL", "capture_FR", "monitor_FL", "monitor_FR" }, 2, { 0, 1 } },
        { "mono microphone beside monitors", { "monitor_FL", "monitor_FR", "capture_MONO" }, 2, { 2 } },
        { "monitors and another port", { "monitor_FL", "monitor_FR", "out_1" }, 1, { 2 } },
        { "monitors alone", { "monitor_FL", "monitor_FR" }, 2, {} },
        { "jackd's system client", { "capture_1", "capture_2" }, 2, {} },
        { "a program's outputs", { "out_1", "out_2" }, 2, {} },
        { "one channel wanted", { "monitor_FL", "capture_FL", "capture_FR" }, 1, { 1 } },
    };

    for (const auto& c : cases)
    {
        const auto chosen = JackInputChoice::preferredChannels (c.names, c.wanted);
        juce::BigInteger expected;
        for (auto bit : c.chosen)
            expected.setBit (bit);

        EXPECT_EQ (chosen, expected) << c.what << ": " << chosen.toString (2);
    }
}
