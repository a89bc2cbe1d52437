#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Runs a whole buffer through a processor in place, in blocks of blockSize (the last one shorter),
// as a host does.
inline void process (juce::AudioProcessor& processor, juce::AudioBuffer<float>& buffer, int blockSize)
{
    juce::MidiBuffer midi;

    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        const auto n = juce::jmin (blockSize, buffer.getNumSamples() - start);
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, n);
        processor.processBlock (block, midi);
    }
}
