#pragma once

#include "DefaultCircuit.h"
#include "DiodeTable.h"

#include <cmath>
#include <vector>

// One channel of the pedal's circuit: turns one input sample into one output sample at the
// processing rate. Type 0 runs the full "Default" circuit simulation; types 1 to 7 run a common
// chain of tanh-shaped one-pole stages, an op-amp clipper and a diode clipper whose character
// comes from each type's component values, diodes and gain.
class CircuitModel
{
public:
    static constexpr int numTypes = 8;

    // The display name of a circuit type, or nullptr outside 0..7.
    static const char* typeName (int type) noexcept;

    CircuitModel();

    // Sets every rate-dependent value for the processing rate and rebuilds the op-amp clipper.
    // The type and the controls must be applied again afterwards.
    void prepare (double processingRate);

    // Applies a type's components and diodes and rebuilds its clipper tables. Keeps the stage
    // states, so a change of type is heard without a restart. Never allocates.
    void setCircuitType (int type) noexcept;

    // Maps TONE, DIST and LEVEL (normalised) onto the model.
    void setControls (float tone, float dist, float level) noexcept;

    float processSample (float x) noexcept;

    double getProcessingRate() const noexcept { return processingRate; }

    // A one-pole stage: its coefficients, and its state for the sample loop.
    struct Stage
    {
        float g = 0.0f, G = 1.0f, s = 0.0f;

        // tanh at the input and in the feedback loop, linearised around a first estimate.
        float lowpass (float u) noexcept { return lowpassFromShaped (std::tanh (u)); }
        float highpass (float u) noexcept { return u - lowpass (u); }
        float lowpassFromShaped (float shaped) noexcept;

        float linearLowpass (float u) noexcept;
        float linearHighpass (float u) noexcept { return u - linearLowpass (u); }
    };

    const char* name = typeName (0);
    bool useDefaultModel = true;
    float inputScale;
    double gainDb = 0;
    double inputR = 0, inputC = 0, couplingR = 0, couplingC = 0, preGainR = 0, preGainC = 0;
    double driveInR = 0, driveInC = 0, smoothR = 0, smoothC = 0;
    double driveR = 1, drivePotR = 100000.0, driveC = 0;
    double clipR = 0, clipHighC = 0, clipLowC = 0;
    double toneLowR = 0, toneLowC = 0, toneHighR = 0, toneHighC = 0;
    double rail = 1.0;
    double postLowpassHz = 10610.329;
    int diodeCount = 0;

    DiodeTable positiveClipper, negativeClipper, opampClipper;
    std::vector<float> compositeClipper;

    double toneBlend = 0.25;
    double driveGain = 1.0;
    double level = 0.5;

    Stage inputStage, couplingStage, preGainStage, driveInStage, smoothStage, driveStage;
    Stage clipHighStage, clipLowStage, toneLowStage, toneHighStage;
    Stage postLowpass, dcBlocker;

    DefaultCircuit defaultCircuit;

private:
    double cutoffLimit() const noexcept;
    double coefficientFor (double frequency) const noexcept;
    void setStage (Stage& stage, double frequency) noexcept;
    void updateStageCoefficients() noexcept;
    void setDriveHighpass (double driveResistance) noexcept;
    void buildCompositeClipper() noexcept;
    float processChain (float x) noexcept;

    double processingRate = 44100.0;
    double gainLinear = 1.0;
};
