/*
 * Tabulates the output voltage of a diode clipper behind an RC low-pass. The diode and the input
 * gain must be set before the build, which solves a rising ramp entry by entry. Lookups then read
 * the entries through the scale the build left.
 */
#include "DiodeTable.h"

#include "Pi.h"
#include "RangeLimit.h"

#include <algorithm>
#include <cmath>

namespace
{
using Dsp::pi;
}

DiodeParameters DiodeParameters::seriesPair() const
{
    const auto E = n * Vt;
    const auto singleVoltage = E * FastMath::preciseLog (0.001 / Is);
    const auto maxSteps = seriesSearch ? 1001 : 1;

    auto isEq = FastMath::preciseFourthPower (2.0 * Is);

    for (int step = 0; step < maxSteps; ++step)
    {
        const auto c = FastMath::preciseLog (0.001 / isEq);
        isEq = isEq - c * E / (c * E + E / 0.001 - E / isEq);

        if (E * FastMath::preciseLog (0.001 / isEq) - 2.0 * singleVoltage < 0.05)
            break;
    }

    return { isEq, n, Vt, 2.0 * R, seriesSearch };
}

DiodeTable::DiodeTable() :
    values ((size_t) numEntriesFor (-tableRange, tableRange), 0.0f), lookupScale ((double) (values.size() - 1) / (maxInput - minInput))
{
}

// From -5 to 5 this gives 11 / 0.01 = 1100 entries, about 0.0091 apart.
int DiodeTable::numEntriesFor (double lo, double hi) { return (int) ((std::abs (lo) + 1.0 + hi) / 0.01); }

double DiodeTable::lowpassGainFor (double processingRate)
{
    // Below 44.1 kHz the cutoff is 0.43 of the rate, since the tangent grows without bound towards
    // half the rate.
    const auto K = processingRate < 44100.0 ? FastMath::preciseTan (0.43 * pi) : FastMath::preciseTan (pi * 19000.0 / processingRate);
    return K / (1.0 + K);
}

void DiodeTable::setDiode (const DiodeParameters& diode)
{
    Is = diode.Is;
    n = diode.n;
    Vt = diode.Vt;
    R = diode.R;
}

void DiodeTable::build()
{
    const auto count = numEntriesFor (minInput, maxInput);
    values.resize ((size_t) count);
    lookupScale = (double) (count - 1) / (maxInput - minInput);

    const auto step = (float) (maxInput - minInput) / (float) (count - 1);

    for (int i = 0; i < count; ++i)
    {
        const auto x = (float) minInput + step * (float) i;
        const auto e = ((double) x - state) * inputGain + state;
        const auto v = solve (e, 0.0);
        // Trapezoidal update of the capacitor state: the next entry builds on it, so the ramp must
        // run in order.
        state = 2.0 * v - state;
        values[(size_t) i] = (float) v;
    }
}
