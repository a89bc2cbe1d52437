#pragma once

// A downward gate at the end of the signal path. It decides from a key taken from the dry
// input, not from the distorted signal, so the circuit's gain cannot hold it open on hum and
// hiss; its closing time follows the key's crest factor.
class NoiseGate
{
public:
    // The gate's threshold (linear) for COMP's normalised value: -100 dB at 0 to -10 dB at 1.
    static float thresholdFor (float comp) noexcept;

    // Sets the rate-dependent values; the running state stays as it was.
    void prepare (double hostRate);
    void setThreshold (float linearThreshold) noexcept { threshold = linearThreshold; }

    // Clears the running state (envelope, gain, hold counters, crest measurement), as prepared.
    void clear() noexcept;

    // Returns the input scaled by the gate's gain, deciding from the key sample.
    float processSample (float key, float input) noexcept;

    // The same for a block, in place: the same samples as processSample one by one.
    void processBlock (const float* keys, float* samples, int numSamples) noexcept;

    double getSampleRate() const noexcept { return rate; }
    float getThreshold() const noexcept { return threshold; }
    float getGain() const noexcept { return gain; }
    float getOpenCoefficient() const noexcept { return openCoefficient; }

private:
    // A time constant's coefficient at the gate's rate, e^(-1 / (ms * rate / 1000)) rounded once
    // to float, kept for the last time asked.
    struct TimeConstant
    {
        float coefficient (float ms, double gateRate) noexcept;

        float lastMs = -1.0f, lastCoefficient = 0.0f;
    };

    static constexpr int maxStretch = 64;

    // Follows the key's crest factor; gives the closing and opening times it asks for.
    void measureCrest (float key, float& closeMs, float& openMs) noexcept;
    // The envelope, the hold and the gain, with the coefficients as they stand.
    float applyGain (float key, float input) noexcept;

    double rate = 44100.0;
    TimeConstant closeTime, openTime;
    float closeCoefficient = 0.0f;
    float openCoefficient = 0.0f;
    float threshold = 3.1622778e-5f;
    float holdSamples = 0.0f;
    int closeCount = 0, openCount = 0;
    float envelope = 0.0f;
    float target = 0.0f;
    float previousGain = 0.0f, gain = 0.0f;
    // True while the gain is held at exactly zero after falling from above it: for the decisions
    // the gate is still closing (a cleared gate's zero is a true zero, and opens without a hold).
    bool fullyClosed = false;
    bool adaptive = false;
    float crestCoefficient = 0.0f;
    float peakSquare = 0.0f, meanSquare = 0.0f;
    float closeBaseMs = 40.0f, openBaseMs = 40.0f;
};

// The 312 Hz high-pass that forms a gate's key from the dry signal. Preparation keeps its state.
struct GateKeyFilter
{
    void prepare (double hostRate);

    float process (float dry) noexcept
    {
        const auto v = (g * dry + s) * G;
        s = 2.0f * v - s;
        return dry - v;
    }

    void clear() noexcept { s = 0.0f; }

    float g = 0.0f, G = 1.0f, s = 0.0f;
};
