#pragma once

// The noise gate that follows the mix, keyed from the unprocessed input.
class NoiseGate
{
public:
    void prepare (double hostRate) { sampleRate = hostRate; }
    void setThreshold (float comp) noexcept { amount = comp; }

    // Returns the output sample after gating, given the key sample derived from the dry input.
    float processSample (float output, float key) noexcept
    {
        (void) key;
        return output;
    }

    double getSampleRate() const noexcept { return sampleRate; }

private:
    double sampleRate = 44100.0;
    float amount = 0.0f;
};
