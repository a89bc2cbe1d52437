/*
 * Keeps recent dry samples in a ring and reads them back between two entries. Storage grows but
 * never shrinks, so reserving for the highest rate first lets later preparations reuse it. Each
 * call reads before it writes.
 */
#include "DryDelayLine.h"

#include <algorithm>

DryDelayLine::DryDelayLine() { prepare (44100.0); }

void DryDelayLine::reserve (double maxProcessingRate)
{
    const auto needed = (size_t) std::max (1, capacityFor (maxProcessingRate));

    if (buffer.size() < needed)
        buffer.resize (needed);
}

void DryDelayLine::prepare (double processingRate)
{
    capacity = std::max (1, capacityFor (processingRate));

    if (buffer.size() < (size_t) capacity)
        buffer.resize ((size_t) capacity);

    clear();
}

void DryDelayLine::clear() noexcept
{
    std::fill (buffer.begin(), buffer.begin() + capacity, 0.0f);
    writeIndex = 0;
}

float DryDelayLine::process (float d, bool hq, float latency) noexcept
{
    auto aligned = d;

    if (hq)
    {
        auto wrap = [this] (int index)
        {
            while (index < 0)
                index += capacity;
            while (index >= capacity)
                index -= capacity;
            return index;
        };

        auto pos = (float) writeIndex - latency;

        if (pos > (float) capacity)
            pos -= (float) capacity;
        if (pos < 0.0f)
            pos += (float) capacity;

        const auto k = (int) pos;
        const auto f = pos - (float) k;
        // With writeIndex 10 and latency 2.25, pos is 7.75: a quarter of entry 6 plus three
        // quarters of entry 7, 3.25 samples back.
        aligned = (1.0f - f) * buffer[(size_t) wrap (k - 1)] + f * buffer[(size_t) wrap (k)];
    }

    // writeIndex may rest at capacity after a call, so it wraps here before indexing.
    const auto j = writeIndex % capacity;
    buffer[(size_t) j] = d;
    writeIndex = j + 1;
    return aligned;
}
