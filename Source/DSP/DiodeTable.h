#pragma once

#include "RangeLimit.h"

#include <algorithm>
#include <cmath>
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
    double lookup (double x) const noexcept
    {
        const auto count = (int) values.size();
        const auto p = (limitToRange (x, minInput, maxInput) - minInput) * ((double) (count - 1) / (maxInput - minInput));

        const auto i = std::clamp ((int) p, 0, count - 1);
        const auto i1 = std::min (i + 1, count - 1);
        const auto f = p - (double) i;
        const auto a = (double) values[(size_t) i];
        return std::fma (f, (double) values[(size_t) i1] - a, a);
    }

    // sinh and cosh of one argument, from the C library...
    struct LibraryHyperbolic
    {
        static void of (double x, double& sinhX, double& coshX) noexcept
        {
            sinhX = std::sinh (x);
            coshX = std::cosh (x);
        }
    };

    // ...or from one exponential: the Newton iteration that evaluates them per sample differs
    // from the library's by rounding only (far below -120 dB in the circuit's output).
    struct QuickHyperbolic
    {
        static void of (double x, double& sinhX, double& coshX) noexcept
        {
            if (std::abs (x) > 700.0)
                return LibraryHyperbolic::of (x, sinhX, coshX);

            const auto grow = std::exp (x);
            const auto shrink = 1.0 / grow;
            sinhX = 0.5 * (grow - shrink);
            coshX = 0.5 * (grow + shrink);
        }
    };

    // Solves v = e + k sinh (v / (n Vt)), k = -2 inputGain R Is, by Newton's method from v.
    // Stops below a step of 1e-5 or after maxIterations further steps.
    double solve (double e, double v) noexcept { return solveWith<LibraryHyperbolic> (e, v); }

    template <typename Hyperbolic>
    double solveWith (double e, double v) noexcept
    {
        const auto k = -2.0 * inputGain * R * Is;
        const auto nVt = n * Vt;

        iterationCount = 0;

        for (;;)
        {
            double sinhX, coshX;
            Hyperbolic::of (v / nVt, sinhX, coshX);
            const auto next = v - (k * sinhX + e - v) / ((k / nVt) * coshX - 1.0);

            if (std::abs (next - v) < 1e-5 || iterationCount >= maxIterations)
                return next;

            ++iterationCount;
            v = next;
        }
    }

    static int numEntriesFor (double minInput, double maxInput);

    double Is = 0.0, n = 1.0, Vt = 0.025, R = 0.0;
    double inputGain = 0.5;
    double state = 0.0;
    double minInput = -tableRange, maxInput = tableRange;
    // The steps the last solve took after its first (what the iteration costs, for measurements).
    int iterationCount = 0;
    int maxIterations = 100;
    std::vector<float> values;
};
