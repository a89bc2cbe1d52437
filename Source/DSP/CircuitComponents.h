#pragma once

#include "DiodeTable.h"

// The component values of the eight circuit types: the table that setCircuitType applies.
namespace CircuitComponents
{
struct Clipper
{
    const DiodeParameters* diode;
    bool seriesPair;

    DiodeParameters parameters() const { return seriesPair ? diode->seriesPair() : *diode; }
};

struct Type
{
    const char* name;
    double inputScaleExponent, gainDb;
    double inputR, inputC, couplingR, couplingC, preGainR, preGainC, driveInR, driveInC;
    double smoothR, smoothC, driveR, drivePotR, driveC, clipR, clipHighC, clipLowC;
    double toneLowR, toneLowC, toneHighR, toneHighC, rail, postLowpassHz;
    int diodeCount;
    Clipper positive, negative;
};

constexpr int numTypes = 8;

// Type 0 to numTypes - 1.
const Type& ofType (int type) noexcept;

// The diode a model's clippers start with before a type is chosen, and the op-amp's output
// stage, which every type shares.
extern const DiodeParameters initialDiode, opampDiode;
} // namespace CircuitComponents
