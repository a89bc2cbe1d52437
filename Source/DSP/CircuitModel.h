#pragma once

#include "CircuitComponents.h"
#include "DefaultCircuit.h"
#include "DiodeTable.h"
#include "FastTanh.h"

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

// One channel of the pedal's circuit: turns one input sample into one output sample at the
// processing rate. Type 0 runs the full "Default" circuit simulation; types 1 to 7 run a common
// chain of tanh-shaped one-pole stages, an op-amp clipper and a diode clipper whose character
// comes from each type's component values, diodes and gain.
class CircuitModel
{
public:
    static constexpr int numTypes = CircuitComponents::numTypes;

    // The display name of a circuit type, or nullptr outside 0..7.
    static const char* typeName (int type) noexcept;
    // The shorter name the face's circuit menu and the LV2 bundle's scale points give a type.
    static const char* shortName (int type) noexcept;

    CircuitModel();

    // Sets every rate-dependent value for the processing rate and rebuilds the op-amp clipper.
    // The type and the controls must be applied again afterwards.
    void prepare (double processingRate);

    // Finds (or builds, once per process and rate) every type's clipper tables for a host rate
    // and for twice it (HQ), so that neither a change of type nor an HQ switch builds a table on
    // the audio thread: prepare and setCircuitType then copy the prepared tables. The first
    // instance at a rate allocates and takes some milliseconds; call it when the host prepares.
    // The tables depend on the rate only, so every model in the process shares them.
    void prepareTables (double hostRate);
    void shareTablesWith (const CircuitModel& other) { tableBank = other.tableBank; }
    bool hasTablesFor (double hostRate) const noexcept { return findTables (hostRate) != nullptr && findTables (2.0 * hostRate) != nullptr; }

    // Where the prepared tables live: models at one rate share them.
    const void* sharedTables() const noexcept { return tableBank.get(); }

    // Applies a type's components and diodes and rebuilds its clipper tables. Keeps the stage
    // states, so a change of type is heard without a restart. Never allocates.
    void setCircuitType (int type) noexcept;

    // Maps TONE, DIST and LEVEL (normalised) onto the model.
    void setControls (float tone, float dist, float level) noexcept;

    float processSample (float x) noexcept;

    // Clears every signal state (stages, linear filters, the Default simulation), as after
    // construction; coefficients, tables and controls stay.
    void clearStates() noexcept;

    // A block in place, each sample multiplied by inputGain before the circuit and by outputGain
    // after it: exactly processSample's results, computed faster. The chain's steps run as a
    // pipeline over the block, step j on sample i - j while step 0 takes sample i, so that the
    // steps' arithmetic chains overlap instead of waiting on each other sample by sample.
    void processBlock (float* samples, int numSamples, float gainIn, float gainOut) noexcept;

    // The instruction sets the block path is compiled for. The widest one the processor offers
    // is used unless another is chosen (the tests run each in turn; all give the same bits).
    enum class InstructionSet
    {
        baseline,
        avx2, // with FMA
        avx512
    };

    // Whether this machine's processor can run a set's lanes; the best one it can.
    static bool isSupported (InstructionSet) noexcept;
    static InstructionSet bestInstructionSet() noexcept;
    static const char* instructionSetName (InstructionSet) noexcept;
    static void useInstructionSet (InstructionSet) noexcept;
    static InstructionSet instructionSet() noexcept;

    // Two channels' blocks, with the same results as processBlock on each (running the two
    // chains in one set of lanes was measured slower than one after the other).
    static void processBlockPair (
        CircuitModel& left, CircuitModel& right, float* leftSamples, float* rightSamples, int numSamples, float gainIn, float gainOut) noexcept;

    // The faithful model: every stage computed as designed, with the single-precision tanh taken
    // as the exact tanh rounded to float (a C library's tanhf is up to one step off, and each
    // library differently). The fast path that processSample runs gives the same floats, bit for
    // bit.
    float processSampleFaithful (float x) noexcept;

    // The tanh that a path evaluates. The faithful model's is the correctly rounded double tanh
    // rounded to float, taken from the estimate where that decides it and from the precise
    // evaluation elsewhere (FastTanh.h): a precise evaluation per sample would make the model too
    // slow to test against.
    struct RoundedTanh
    {
        static float of (float x) noexcept { return FastMath::tanh (x); }
    };

    struct QuickTanh
    {
        static float of (float x) noexcept { return FastMath::tanh (x); }
    };

    double getProcessingRate() const noexcept { return processingRate; }

    // A one-pole stage: its coefficients, and its state for the sample loop.
    struct Stage
    {
        float g = 0.0f, G = 1.0f, s = 0.0f;

        // tanh at the input and in the feedback loop, linearised around a first estimate.
        template <typename Tanh>
        float lowpass (float u) noexcept
        {
            return lowpassFromShaped<Tanh> (Tanh::of (u));
        }

        template <typename Tanh>
        float highpass (float u) noexcept
        {
            return u - lowpass<Tanh> (u);
        }

        template <typename Tanh>
        float lowpassFromShaped (float shaped) noexcept
        {
            const auto v = shaped * g + s;
            const auto e = v / (g + 1.0f);
            const auto ratio = Tanh::of (e) / e;
            const auto r = e == 0.0f ? 1.0f : ratio;
            const auto y = v / (r * g + 1.0f);
            s = 2.0f * y - s;
            return y;
        }

        float linearLowpass (float u) noexcept
        {
            const auto v = (g * u + s) * G;
            s = 2.0f * v - s;
            return v;
        }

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

    // What the drive stage's coefficients and the taper were last worked out from.
    double driveStageFrequency = std::numeric_limits<double>::quiet_NaN(), driveStageRate = 0.0;
    float taperDist = std::numeric_limits<float>::quiet_NaN(), taper = 0.0f;
    template <typename Tanh>
    float processChain (float x) noexcept;

    // The chain's steps (CircuitChain.h): the per-sample step, and what the block path shares
    // with it.
    static constexpr int numChainSteps = 11;

    template <typename Tanh, int step>
    float chainStep (float u) noexcept;
    float scaledInput (float x) const noexcept;
    template <int step>
    Stage& stageOf() noexcept;
    template <int step>
    float stepOutput (float in, float lowpassed) const noexcept;
    // What a tanh step makes of its input and its stage's low-pass output: the low-pass itself,
    // or the high-pass, which some steps scale (in double) by a gain.
    static constexpr bool passesLowpass (int step) noexcept { return step == 5 || step == 9; }
    double stepScale (int step) const noexcept;
    float toneOutput (float lowpassed, float highpassed) const noexcept;

    // The block path of the modelled types, compiled once per instruction set and chosen by what
    // the processor offers.
    void chainBlock (float* samples, int numSamples, float gainIn, float gainOut) noexcept;
    void chainBlockLanes (float* samples, int numSamples, float gainIn, float gainOut) noexcept;
    void chainBlockAvx512 (float* samples, int numSamples, float gainIn, float gainOut) noexcept;
    void chainBlockAvx2 (float* samples, int numSamples, float gainIn, float gainOut) noexcept;
    void chainBlockBaseline (float* samples, int numSamples, float gainIn, float gainOut) noexcept;

    double processingRate = 44100.0;

    struct TypeTables
    {
        DiodeTable positive, negative;
        std::vector<float> composite;
    };

    struct RateTables
    {
        double rate = 0.0;
        DiodeTable opamp, defaultClipper;
        std::vector<TypeTables> types;
    };

    using TableBank = std::array<RateTables, 2>;

    const RateTables* findTables (double rate) const noexcept;
    void buildTypeTables (int type);
    static std::shared_ptr<const TableBank> buildBank (double hostRate);

    std::shared_ptr<const TableBank> tableBank;
    bool defaultCircuitResumes = false;
    double gainLinear = 1.0;
    double driveScale = 1.0; // driveGain / rail
};
