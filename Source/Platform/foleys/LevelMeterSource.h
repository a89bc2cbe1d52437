#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace foleys
{
// Collects the levels of the blocks the audio thread measures, for meters that read them on the
// message thread.
class LevelMeterSource
{
public:
    void resize (int channels, int rmsWindow)
    {
        numChannels = channels;
        rmsWindowBlocks = rmsWindow;
    }

    void measureBlock (const juce::AudioBuffer<float>& buffer) noexcept { (void) buffer; }

    int getNumChannels() const noexcept { return numChannels; }
    int getRmsWindowBlocks() const noexcept { return rmsWindowBlocks; }

private:
    int numChannels = 0;
    int rmsWindowBlocks = 0;
};
} // namespace foleys
