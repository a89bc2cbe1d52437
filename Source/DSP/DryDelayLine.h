#pragma once

#include <vector>

// A fractional delay for the dry signal, so that it lines up with the oversampled wet signal in
// HQ. It holds 10 ms at the processing rate; the storage is reserved up front so that the
// re-preparation of an HQ switch, which runs on the audio thread, never allocates.
class DryDelayLine
{
public:
    DryDelayLine();

    // Reserves room for a processing rate up to maxProcessingRate. Not for the audio thread.
    void reserve (double maxProcessingRate);

    // Sets the capacity for the processing rate and clears the history.
    void prepare (double processingRate);

    // Clears the history; the capacity stays.
    void clear() noexcept;

    // Returns the dry sample aligned with the wet signal, then stores d. With HQ off the alignment
    // is the sample itself; with HQ on it lags by the oversampler latency plus one sample.
    float process (float d, bool hq, float latency) noexcept;

    int getCapacity() const noexcept { return capacity; }

private:
    static int capacityFor (double processingRate) { return (int) (10.0 * processingRate * 0.001); }

    std::vector<float> buffer;
    int capacity = 0;
    int writeIndex = 0;
};
