/*
 * Runs one channel of the pedal sample by sample and turns the rate, the circuit type and the
 * controls into the numbers that run needs. The calls go in that order: prepare fixes the rate
 * behind every coefficient, setCircuitType loads components and clipper tables, and setControls
 * works out the drive gain and the drive stage's cutoff from those components. useDefaultModel
 * then sends a sample either to defaultCircuit or through processChain, where each step feeds the
 * next. The stages' states outlive changes of type and rate until clearStates zeroes them.
 */
#include "CircuitModel.h"

#include "CircuitChain.h"
#include "CircuitComponents.h"
#include "Pi.h"
#include "PreciseMath.h"

#include <algorithm>

namespace
{
using Dsp::pi;
const float defaultInputScale = (float) FastMath::precisePow (FastMath::logarithmOfTen(), -0.6);
const FastMath::Logarithm eightyOne (81.0); // the drive potentiometer's taper
} // namespace

const char* CircuitModel::typeName (int type) noexcept { return type >= 0 && type < numTypes ? CircuitComponents::ofType (type).name : nullptr; }

const char* CircuitModel::shortName (int type) noexcept
{
    // Indexed by type number, so the order must match the rows behind ofType.
    static constexpr const char* names[numTypes] = { "Default", "VK Stock", "FAT", "K-Mod", "JCM", "CGS", "Bass", "Vintage" };
    return type >= 0 && type < numTypes ? names[type] : nullptr;
}

// compositeClipper gets its full size here because setCircuitType copies a prepared table into it
// without resizing. Its zeros are not read while diodeCount is 0.
CircuitModel::CircuitModel() :
    inputScale (defaultInputScale), compositeClipper ((size_t) DiodeTable::numEntriesFor (-DiodeTable::tableRange, DiodeTable::tableRange), 0.0f)
{
    positiveClipper.setDiode (CircuitComponents::initialDiode);
    negativeClipper.setDiode (CircuitComponents::initialDiode);
    prepare (44100.0);
}

//==============================================================================

//==============================================================================
double CircuitModel::cutoffLimit() const noexcept { return processingRate < 44100.0 ? 0.43 * processingRate : 19000.0; }

double CircuitModel::coefficientFor (double frequency) const noexcept
{
    // The upper limit keeps the tangent's argument below pi / 2: 19000 Hz at a rate of 44100 gives
    // 0.431 pi and a coefficient of about 4.5. The clamp also catches the infinity that rc yields
    // while the components are still 0, as in the constructor's call of prepare.
    const auto f = std::clamp (frequency, 1e-6, cutoffLimit());
    return FastMath::preciseTan (pi * f / processingRate);
}

void CircuitModel::setStage (Stage& stage, double frequency) noexcept
{
    // Both coefficients come from the double tangent and are rounded once, when stored.
    const auto g = coefficientFor (frequency);
    stage.g = (float) g;
    stage.G = (float) (1.0 / (1.0 + g));
}

void CircuitModel::prepare (double rate)
{
    // Must come first: the coefficients worked out below read this member, not the argument.
    processingRate = rate;
    drivePotR = 100000.0;

    if (const auto* prepared = findTables (rate))
    {
        opampClipper = prepared->opamp;
    }
    else
    {
        opampClipper.setDiode (CircuitComponents::opampDiode);
        opampClipper.inputGain = DiodeTable::lowpassGainFor (rate);
        opampClipper.state = 0.0;
        opampClipper.build();
    }

    updateStageCoefficients();

    const auto* prepared = findTables (rate);
    defaultCircuit.prepare (rate, prepared != nullptr ? &prepared->defaultClipper : nullptr);
}

void CircuitModel::updateStageCoefficients() noexcept
{
    // The cutoff of a resistor and a capacitor in Hz: 100000 ohms with 2.2e-10 farads gives about
    // 7234 Hz.
    auto rc = [] (double r, double c) { return 1.0 / (2.0 * pi * r * c); };

    setStage (inputStage, rc (inputR, inputC));
    setStage (couplingStage, rc (couplingR, couplingC));
    setStage (preGainStage, rc (preGainR, preGainC));
    setStage (driveInStage, rc (driveInR, driveInC));
    setStage (smoothStage, rc (smoothR, smoothC));
    setStage (driveStage, 3.0);
    // The 3 Hz holds only until the next setControls. Recording it here lets setDriveHighpass
    // notice the difference; with the earlier frequency left in place it could return early and
    // keep the stage at 3 Hz.
    driveStageFrequency = 3.0;
    driveStageRate = processingRate;
    setStage (clipHighStage, rc (clipR, clipHighC));
    setStage (clipLowStage, rc (clipR, clipLowC));
    setStage (toneLowStage, rc (toneLowR, toneLowC));
    setStage (toneHighStage, rc (toneHighR, toneHighC));
    setStage (dcBlocker, 5.0);
    setStage (postLowpass, postLowpassHz);
}

void CircuitModel::setCircuitType (int type) noexcept
{
    // The Default simulation does not run while another type plays: chosen again, it starts from
    // rest with its potentiometers at the controls' positions (see setControls).
    if (type == 0 && !useDefaultModel)
    {
        // The test above reads useDefaultModel before it is overwritten below, so choosing type 0
        // while it already plays does not restart it.
        defaultCircuit.clearStates();
        defaultCircuitResumes = true;
    }

    useDefaultModel = (type == 0);
    inputScale = defaultInputScale;

    if (type < 0 || type >= numTypes)
        return;

    const auto& c = CircuitComponents::ofType (type);
    name = c.name;
    inputScale = (float) FastMath::precisePow (FastMath::logarithmOfTen(), c.inputScaleExponent);
    gainDb = c.gainDb;
    gainLinear = gainDb <= -100.0 ? 0.0 : FastMath::precisePow (FastMath::logarithmOfTen(), gainDb / 20.0);
    inputR = c.inputR;
    inputC = c.inputC;
    couplingR = c.couplingR;
    couplingC = c.couplingC;
    preGainR = c.preGainR;
    preGainC = c.preGainC;
    driveInR = c.driveInR;
    driveInC = c.driveInC;
    smoothR = c.smoothR;
    smoothC = c.smoothC;
    driveR = c.driveR;
    drivePotR = c.drivePotR;
    driveC = c.driveC;
    clipR = c.clipR;
    clipHighC = c.clipHighC;
    clipLowC = c.clipLowC;
    toneLowR = c.toneLowR;
    toneLowC = c.toneLowC;
    toneHighR = c.toneHighR;
    toneHighC = c.toneHighC;
    rail = c.rail;
    postLowpassHz = c.postLowpassHz;
    diodeCount = c.diodeCount;

    if (const auto* prepared = findTables (processingRate))
    {
        // Same sizes: the copies reuse the tables' storage.
        const auto& tables = prepared->types[(size_t) type];
        positiveClipper = tables.positive;
        negativeClipper = tables.negative;
        std::copy (tables.composite.begin(), tables.composite.end(), compositeClipper.begin());
    }
    else
    {
        buildTypeTables (type);
    }

    // rail is the new type's, but driveGain still rests on the driveR of the last setControls, so
    // setControls has to follow a change of type.
    driveScale = driveGain / rail;
    updateStageCoefficients();
}

void CircuitModel::setDriveHighpass (double driveResistance) noexcept
{
    // Asked every block: the tangent is worked out again only when the frequency or the rate moved
    // (the stage keeps what it gives).
    const auto frequency = 1.0 / ((driveResistance + driveR) * driveC * 2.0 * pi);

    if (frequency == driveStageFrequency && processingRate == driveStageRate)
        return;

    // With JCM (driveR 1000, driveC 1e-6), DIST at 0.5 adds 5000 ohms and gives about 26.5 Hz;
    // DIST at 1 adds 100000 ohms and gives about 1.6 Hz.
    setStage (driveStage, frequency);
    driveStageFrequency = frequency;
    driveStageRate = processingRate;
}

void CircuitModel::setControls (float tone, float dist, float newLevel) noexcept
{
    // TONE at 1 therefore blends the low-pass and the high-pass equally, and at 0 leaves the
    // low-pass alone.
    toneBlend = 0.5 * tone;
    level = newLevel;

    // An audio-taper drive potentiometer, multiplied once more by the control position (the
    // power worked out again only when DIST moved).
    if (!(dist == taperDist))
    {
        // taperDist starts as NaN, which compares unequal to everything, so the first call gets
        // here whatever DIST is.
        taperDist = dist;
        // DIST at 0 gives 0, at 0.5 gives (9 * 0.0125 - 0.0125) * 0.5 = 0.05, and at 1 gives 1.
        taper = (FastMath::precisePow (eightyOne, dist) * 0.0125f - 0.0125f) * dist;
    }

    const auto driveResistance = (double) taper * drivePotR;
    driveGain = (double) ((float) driveResistance / (float) driveR + 1.0f);
    driveScale = driveGain / rail;
    setDriveHighpass (driveResistance);

    defaultCircuit.setControls (tone, dist, newLevel);

    if (defaultCircuitResumes)
    {
        // Has to follow defaultCircuit.setControls, so that the potentiometers settle at the new
        // positions.
        defaultCircuit.settlePotentiometers();
        defaultCircuitResumes = false;
    }
}

//==============================================================================
float CircuitModel::processSample (float x) noexcept { return useDefaultModel ? defaultCircuit.processSample (x) : processChain<QuickTanh> (x); }

void CircuitModel::clearStates() noexcept
{
    // A stage added to the class must be added to this list too, or its old signal survives a
    // clear.
    for (auto* stage : { &inputStage, &couplingStage, &preGainStage, &driveInStage, &smoothStage, &driveStage, &clipHighStage, &clipLowStage,
                         &toneLowStage, &toneHighStage, &postLowpass, &dcBlocker })
        stage->s = 0.0f;

    defaultCircuit.clearStates();
}

float CircuitModel::processSampleFaithful (float x) noexcept
{
    // Advances the same states as processSample, so comparing the two paths takes two models fed
    // the same input.
    return useDefaultModel ? defaultCircuit.processSampleFaithful (x) : processChain<RoundedTanh> (x);
}

template <typename Tanh>
float CircuitModel::processChain (float x) noexcept
{
    auto u = x;

    u = chainStep<Tanh, 0> (u);
    u = chainStep<Tanh, 1> (u);
    u = chainStep<Tanh, 2> (u);
    u = chainStep<Tanh, 3> (u);
    // Step 3 has already scaled the signal by driveGain / rail, so the op-amp table is read
    // relative to the rail, and this step multiplies rail back in.
    u = chainStep<Tanh, 4> (u);
    u = chainStep<Tanh, 5> (u);
    u = chainStep<Tanh, 6> (u);
    u = chainStep<Tanh, 7> (u);
    u = chainStep<Tanh, 8> (u);
    u = chainStep<Tanh, 9> (u);
    return chainStep<Tanh, 10> (u);
}
