#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace juce
{
// The framework's own step of its message loop on Linux (what runDispatchLoop repeats). Plug-in
// builds leave modal loops out, so tests step the loop through this instead.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

// Waits in tests are on conditions, never on times. The caps below are far above what any of
// them needs on a loaded machine; they only keep a broken test from hanging.
constexpr int messageLoopCapMs = 30000;

// Runs the message loop on the calling (message) thread until the condition holds or the cap
// is reached; returns whether the condition held.
inline bool runMessageLoopUntil (const std::function<bool()>& condition, int capMs = messageLoopCapMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) capMs;

    while (!condition())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;

        if (!juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }

    return true;
}

// Handles every message already posted, and every one those post in turn, until none is
// waiting: asynchronous notifications and updates, and the display's events once it has sent
// them. Timers are not waited for: a test that depends on one ticks it itself. Returns false if
// messages never stopped coming within the cap.
inline bool runPendingMessages (int capMs = messageLoopCapMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) capMs;

    while (juce::dispatchNextMessageOnSystemQueue (true))
        if (juce::Time::getMillisecondCounter() >= end)
            return false;

    return true;
}

// Does now what a timer does when its time comes: a test ticks the timers it depends on rather
// than waiting for them.
inline void fire (juce::Timer& timer) { timer.timerCallback(); }
