#pragma once

#include <juce_core/juce_core.h>

// One channel of the pedal's circuit: turns one input sample into one output sample at the
// processing rate. Type 0 runs the full circuit simulation, types 1 to 7 the common chain of
// filter stages and diode clippers with their own component values.
class CircuitModel
{
public:
    static constexpr int numTypes = 8;

    // The display name of a circuit type, or nullptr outside 0..7.
    static const char* typeName (int type) noexcept;

    void prepare (double processingRate);
    void setCircuitType (int type) noexcept;
    void setControls (float tone, float dist, float level) noexcept;
    float processSample (float x) noexcept;

    double getProcessingRate() const noexcept { return processingRate; }

    const char* name = typeName (0);
    bool useDefaultModel = true;
    float inputScale = 0.25118864f;
    double toneBlend = 0.25;
    double level = 0.5;

private:
    double processingRate = 44100.0;
};
