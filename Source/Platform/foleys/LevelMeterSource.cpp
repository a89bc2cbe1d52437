/*
 * Turns blocks of audio into levels per channel that a meter can poll from another thread.
 * measureBlock updates the RMS window and passes each block's peak to setPeak, which keeps the
 * held peak, the highest peak and the clip flag. The getters read these atomics and apply
 * idleDecay to the RMS and the held peak. lastMeasurement ties the two sides together: it times
 * the fall between blocks and the fall once blocks stop.
 */
#include "LevelMeterSource.h"

#include <algorithm>

namespace foleys
{
namespace
{
// After the hold, a peak falls by this factor per millisecond: about 20 dB a second, for at most
// ten seconds (100 dB down).
constexpr float decayPerMs = 0.99770f;
constexpr juce::uint32 longestDecayMs = 10000;
} // namespace

LevelMeterSource::LevelMeterSource() { resize (2, 1); }

void LevelMeterSource::resize (int channelCount, int rmsWindow)
{
    const auto count = juce::jlimit (0, maxChannels, channelCount);
    rmsWindowBlocks = juce::jmax (1, rmsWindow);
    writeIndex = 0;

    for (auto& c : channels)
    {
        c.squares.assign ((size_t) rmsWindowBlocks, 0.0);
        c.sumOfSquares = 0.0;
        c.rms = 0.0f;
    }

    // Stored last with release order, to pair with the acquire in getNumChannels: a reader that
    // sees the new count also sees the channels as prepared above.
    numChannels.store (count, std::memory_order_release);
}

void LevelMeterSource::setPeak (Channel& c, float peak, juce::uint32 now) noexcept
{
    const auto held = c.max.load (std::memory_order_relaxed) * idleDecay (now);
    const auto heldSince = c.holdStart.load (std::memory_order_relaxed);

    // An equal peak restarts the hold too, so a steady level does not begin to fall.
    if (peak >= held)
    {
        c.max.store (peak, std::memory_order_relaxed);
        c.holdStart.store (now, std::memory_order_relaxed);
    }
    else if (now - heldSince > (juce::uint32) holdMs.load (std::memory_order_relaxed))
    {
        // The fall follows the time since the previous block, not the number of blocks: 10 ms
        // takes a held 0.5 to about 0.489. The unsigned subtraction stays right when the
        // millisecond counter wraps.
        const auto elapsed = (float) (now - lastMeasurement.load (std::memory_order_relaxed));
        c.max.store (juce::jmax (peak, held * std::pow (decayPerMs, juce::jmin (elapsed, 1000.0f))), std::memory_order_relaxed);
    }

    if (peak > c.maxOverall.load (std::memory_order_relaxed))
        c.maxOverall.store (peak, std::memory_order_relaxed);

    // Exactly 1.0 does not count as a clip. Once set, the flag stays until it is cleared.
    if (peak > 1.0f)
        c.clip.store (true, std::memory_order_relaxed);
}

void LevelMeterSource::measureBlock (const juce::AudioBuffer<float>& buffer) noexcept
{
    const auto now = clock.load (std::memory_order_relaxed)();
    const auto count = juce::jmin (getNumChannels(), buffer.getNumChannels());
    const auto numSamples = buffer.getNumSamples();

    // An empty block would divide by zero below. It leaves lastMeasurement alone too, so the idle
    // time keeps running.
    if (numSamples == 0)
        return;

    for (int i = 0; i < count; ++i)
    {
        auto& c = channels[(size_t) i];
        const auto* data = buffer.getReadPointer (i);
        auto peak = 0.0f;
        auto squares = 0.0;

        for (int s = 0; s < numSamples; ++s)
        {
            peak = juce::jmax (peak, std::abs (data[s]));
            squares += (double) data[s] * data[s];
        }

        auto& slot = c.squares[(size_t) writeIndex];
        // The new mean square replaces the oldest in a running sum, so the cost does not grow with
        // the window. With a window of 2 and means of 0.25, 0.09 and 0.01 the sum goes 0.25, 0.34,
        // 0.10, and the last RMS is the root of 0.05, about 0.22.
        c.sumOfSquares += squares / numSamples - slot;
        slot = squares / numSamples;
        // Rounding can leave the running sum slightly below zero, and the root of that would be
        // NaN.
        c.rms.store ((float) std::sqrt (juce::jmax (0.0, c.sumOfSquares) / rmsWindowBlocks), std::memory_order_relaxed);

        setPeak (c, peak, now);
    }

    // The channels share this index, so it moves once they are all done. lastMeasurement also
    // waits until then, because setPeak needs the time of the previous block.
    writeIndex = (writeIndex + 1) % rmsWindowBlocks;
    lastMeasurement.store (now, std::memory_order_relaxed);
}

const LevelMeterSource::Channel* LevelMeterSource::channelAt (int channel) const noexcept
{
    return juce::isPositiveAndBelow (channel, getNumChannels()) ? &channels[(size_t) channel] : nullptr;
}

float LevelMeterSource::getRMSLevel (int channel) const noexcept
{
    const auto* c = channelAt (channel);
    return c != nullptr ? c->rms.load (std::memory_order_relaxed) * idleDecay (clock.load (std::memory_order_relaxed)()) : 0.0f;
}

float LevelMeterSource::getMaxLevel (int channel) const noexcept
{
    const auto* c = channelAt (channel);
    return c != nullptr ? c->max.load (std::memory_order_relaxed) * idleDecay (clock.load (std::memory_order_relaxed)()) : 0.0f;
}

float LevelMeterSource::getMaxOverallLevel (int channel) const noexcept
{
    const auto* c = channelAt (channel);
    return c != nullptr ? c->maxOverall.load (std::memory_order_relaxed) : 0.0f;
}

bool LevelMeterSource::getClipFlag (int channel) const noexcept
{
    const auto* c = channelAt (channel);
    return c != nullptr && c->clip.load (std::memory_order_relaxed);
}

void LevelMeterSource::clearClipFlag (int channel) noexcept
{
    // Checked against maxChannels, not the current count, so channels outside the present layout
    // can be cleared too.
    if (juce::isPositiveAndBelow (channel, maxChannels))
        channels[(size_t) channel].clip.store (false, std::memory_order_relaxed);
}

void LevelMeterSource::clearAllClipFlags() noexcept
{
    for (int i = 0; i < maxChannels; ++i)
        clearClipFlag (i);
}

void LevelMeterSource::clearMaxNum (int channel) noexcept
{
    if (juce::isPositiveAndBelow (channel, maxChannels))
    {
        // The held peak goes too, so the next block starts a fresh hold.
        channels[(size_t) channel].maxOverall.store (0.0f, std::memory_order_relaxed);
        channels[(size_t) channel].max.store (0.0f, std::memory_order_relaxed);
    }
}

void LevelMeterSource::clearAllMaxNums() noexcept
{
    for (int i = 0; i < maxChannels; ++i)
        clearMaxNum (i);
}

float LevelMeterSource::idleDecay (juce::uint32 now) const noexcept
{
    const auto idle = now - lastMeasurement.load (std::memory_order_relaxed);
    const auto hold = (juce::uint32) holdMs.load (std::memory_order_relaxed);
    // With a hold of 500 ms, 1500 ms without a block leaves 1000 ms of fall, a factor of about
    // 0.1.
    return idle <= hold ? 1.0f : std::pow (decayPerMs, (float) juce::jmin (idle - hold, longestDecayMs));
}

void LevelMeterSource::clearLevels() noexcept
{
    // The highest peak and the clip flag survive this. The windows keep their size, so nothing is
    // allocated.
    for (auto& c : channels)
    {
        std::fill (c.squares.begin(), c.squares.end(), 0.0);
        c.sumOfSquares = 0.0;
        c.rms.store (0.0f, std::memory_order_relaxed);
        c.max.store (0.0f, std::memory_order_relaxed);
    }
}
} // namespace foleys
