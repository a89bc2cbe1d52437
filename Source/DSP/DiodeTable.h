#pragma once

#include <vector>

// The parameters of one clipping diode: saturation current, emission coefficient, thermal
// voltage and series resistance. seriesSearch marks the sets that a series pair is built from
// by the full equivalent-current search.
struct DiodeParameters
{
    double Is, n, Vt, R;
    bool seriesSearch = false;

    // The single diode that behaves like two of these in series: twice the voltage at 1 mA and
    // twice the series resistance.
    DiodeParameters seriesPair() const;
};

// The response of a diode clipper behind a TPT RC low-pass to a slow ramp over the input range,
// tabulated so that no equation is solved per sample; solve() gives the exact answer from a
// starting point for the one clipper that still iterates.
class DiodeTable
{
public:
    static constexpr double tableRange = 5.0;

    DiodeTable();

    // The input gain of the RC low-pass in front of the diodes at a processing rate.
    static double lowpassGainFor (double processingRate);

    void setDiode (const DiodeParameters& diode);

    // Refills every entry from the diode equation, starting from rest. Never allocates once
    // constructed, since the range and so the size never change.
    void build();

    // Clamped linear interpolation between the entries, in the precision of the range fields.
    double lookup (double x) const noexcept;

    // Solves v = e + k sinh (v / (n Vt)), k = -2 inputGain R Is, by Newton's method from v.
    // Stops below a step of 1e-5 or after maxIterations further steps.
    double solve (double e, double v) noexcept;

    static int numEntriesFor (double minInput, double maxInput);

    double Is = 0.0, n = 1.0, Vt = 0.025, R = 0.0;
    double inputGain = 0.5;
    double state = 0.0;
    double minInput = -tableRange, maxInput = tableRange;
    int iterationCount = 0;
    int maxIterations = 100;
    std::vector<float> values;
};
