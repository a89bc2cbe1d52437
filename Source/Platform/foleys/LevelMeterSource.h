#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <vector>

namespace foleys
{
// The levels of an audio stream for meters: RMS over a window of blocks, a peak that holds and
// then decays, the highest peak since the last reset, and a clip flag. One audio thread writes
// with measureBlock; any number of message-thread readers read without locks.
class LevelMeterSource
{
public:
    static constexpr int maxChannels = 8;

    LevelMeterSource();

    // Sets the number of channels and the RMS window in blocks. Not for the audio thread while
    // another call of measureBlock may run; readers may keep reading.
    void resize (int channels, int rmsWindow);

    // Measures one block. Never allocates or blocks.
    void measureBlock (const juce::AudioBuffer<float>& buffer) noexcept;

    int getNumChannels() const noexcept { return numChannels.load (std::memory_order_acquire); }
    int getRmsWindowBlocks() const noexcept { return rmsWindowBlocks; }

    float getRMSLevel (int channel) const noexcept;
    float getMaxLevel (int channel) const noexcept;
    float getMaxOverallLevel (int channel) const noexcept;
    bool getClipFlag (int channel) const noexcept;

    void clearClipFlag (int channel) noexcept;
    void clearAllClipFlags() noexcept;
    // Forgets the highest peak and the held peak of a channel.
    void clearMaxNum (int channel) noexcept;
    void clearAllMaxNums() noexcept;

    void setMaxHoldMS (int milliseconds) noexcept { holdMs.store (milliseconds, std::memory_order_relaxed); }

    // Forgets the RMS window and the levels, as after a reset of the signal path. Audio thread.
    void clearLevels() noexcept;

    // The millisecond clock that holds and decays follow; the system's unless a test sets its own.
    using Clock = juce::uint32 (*)() noexcept;
    void setClock (Clock newClock) noexcept { clock.store (newClock, std::memory_order_relaxed); }

private:
    struct Channel
    {
        std::atomic<float> rms { 0.0f }, max { 0.0f }, maxOverall { 0.0f };
        std::atomic<bool> clip { false };
        std::atomic<juce::uint32> holdStart { 0 };

        // Written by the audio thread only.
        std::vector<double> squares;
        double sumOfSquares = 0.0;
    };

    void setPeak (Channel& channel, float peak, juce::uint32 now) noexcept;

    // When no audio has arrived for longer than the hold (a stopped transport), the levels fall
    // by this factor, so that meters do not freeze. Applied where the levels are read, so that
    // only the audio thread ever writes them.
    float idleDecay (juce::uint32 now) const noexcept;

    const Channel* channelAt (int channel) const noexcept;

    std::array<Channel, maxChannels> channels;
    std::atomic<int> numChannels { 0 };
    int rmsWindowBlocks = 1;
    int writeIndex = 0;
    std::atomic<int> holdMs { 500 };
    std::atomic<juce::uint32> lastMeasurement { 0 };
    std::atomic<Clock> clock { &juce::Time::getMillisecondCounter };
};
} // namespace foleys
