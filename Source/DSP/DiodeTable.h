#pragma once

#include "LaneTypes.h"
#include "PreciseMath.h"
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
        const auto p = (limitToRange (x, minInput, maxInput) - minInput) * lookupScale;

        const auto i = std::clamp ((int) p, 0, count - 1);
        const auto i1 = std::min (i + 1, count - 1);
        const auto f = p - (double) i;
        const auto a = (double) values[(size_t) i];
        return std::fma (f, (double) values[(size_t) i1] - a, a);
    }

    // sinh and cosh of one argument, each rounded once to the nearest double by our own precise
    // evaluation (the same on every platform whatever its C library; the tests compare it with
    // MPFR)...
    struct PreciseHyperbolic
    {
        static void of (double x, double& sinhX, double& coshX) noexcept { FastMath::preciseSinhCosh (x, sinhX, coshX); }
    };

    // ...or from one exponential (our own, within about an ulp, the same bits on every
    // platform): the Newton iteration that evaluates them per sample differs from the precise
    // ones by rounding only (far below -120 dB in the circuit's output).
    struct QuickHyperbolic
    {
        static void of (double x, double& sinhX, double& coshX) noexcept
        {
            if (std::abs (x) > 700.0)
                return PreciseHyperbolic::of (x, sinhX, coshX);

            const auto grow = FastMath::nearExp (x);
            const auto shrink = 1.0 / grow;
            sinhX = 0.5 * (grow - shrink);
            coshX = 0.5 * (grow + shrink);
        }
    };

    // The constants of the equation below for the diode and input gain as they are now, for a
    // caller that solves it many times over.
    struct Equation
    {
        double k, nVt, slope;
    };

    Equation equation() const noexcept
    {
        const auto k = -2.0 * inputGain * R * Is;
        const auto nVt = n * Vt;
        return { k, nVt, k / nVt };
    }

    // Solves v = e + k sinh (v / (n Vt)), k = -2 inputGain R Is, by Newton's method from v.
    // Stops below a step of 1e-5 or after maxIterations further steps.
    double solve (double e, double v) noexcept { return solveWith<PreciseHyperbolic> (e, v); }

    template <typename Hyperbolic>
    double solveWith (double e, double v) noexcept
    {
        return solveWith<Hyperbolic> (equation(), e, v);
    }

    template <typename Hyperbolic>
    double solveWith (const Equation& equation, double e, double v) noexcept
    {
        const auto [k, nVt, slope] = equation;

        iterationCount = 0;

        for (;;)
        {
            double sinhX, coshX;
            Hyperbolic::of (v / nVt, sinhX, coshX);
            const auto next = newtonStep (v, sinhX, coshX, k, e, slope);

            if (std::abs (next - v) < 1e-5 || iterationCount >= maxIterations)
                return next;

            ++iterationCount;
            v = next;
        }
    }

    // One Newton step from v, given sinh and cosh of v / (n Vt): for one equation or for lanes.
    template <typename Real, typename Constant>
    static Real newtonStep (Real v, Real sinhX, Real coshX, Constant k, Real e, Constant slope) noexcept
    {
        return v - (k * sinhX + e - v) / (slope * coshX - 1.0);
    }

    // Two equations, of two tables, solved side by side: each lane takes the steps solveWith
    // takes and stops where it stops, while the loop goes on until both have stopped (a lane that
    // has stopped steps on without changing its answer). One chain of dependent steps for both.
    template <typename Hyperbolic>
    static void solveSideBySide (DiodeTable* const (&tables)[2], const Equation (&equations)[2], const double (&e)[2], double (&v)[2]) noexcept
    {
        using Two = LaneTypes<2>::Doubles;
        using Counts = LaneTypes<2>::Longs;

        const Two k { equations[0].k, equations[1].k };
        const Two nVt { equations[0].nVt, equations[1].nVt };
        const Two slope { equations[0].slope, equations[1].slope };
        const Two constant { e[0], e[1] };
        const Counts limit { tables[0]->maxIterations, tables[1]->maxIterations };

        Two x { v[0], v[1] }, answer {};
        Counts count {}, stopped {};

        for (;;)
        {
            const Two arguments = x / nVt;
            double sinh0, cosh0, sinh1, cosh1;
            Hyperbolic::of (arguments[0], sinh0, cosh0);
            Hyperbolic::of (arguments[1], sinh1, cosh1);
            const Two sinhX { sinh0, sinh1 }, coshX { cosh0, cosh1 };
            const Two next = newtonStep (x, sinhX, coshX, k, constant, slope);

            const Two change = next - x;
            const Counts stops = ~stopped & (((change < 1e-5) & (change > -1e-5)) | (count >= limit));
            answer = stops ? next : answer;
            count -= ~(stopped | stops);
            stopped |= stops;

            if (stopped[0] != 0 && stopped[1] != 0)
                break;

            x = next;
        }

        v[0] = answer[0];
        v[1] = answer[1];
        tables[0]->iterationCount = (int) count[0];
        tables[1]->iterationCount = (int) count[1];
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

private:
    // (entries - 1) / (maxInput - minInput), as the last build left them.
    double lookupScale = 0.0;
};
