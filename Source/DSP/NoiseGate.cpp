#include "NoiseGate.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// The hold counters stop at their largest value: a gate left open for hours must keep
// following its key.
int countUp (int count) noexcept { return count < std::numeric_limits<int>::max() ? count + 1 : count; }
} // namespace

float NoiseGate::thresholdFor (float comp) noexcept
{
    // An exponential curve from 0 to 1 across the control, mapped onto -100 dB .. -10 dB.
    // Computed in double and rounded once: the gate's decision turns a few units in the last
    // place of its threshold into audible differences.
    const auto curve = std::pow (3.4489799, (double) comp) * 0.4083333 - 0.4083333;
    return (float) std::pow (10.0, (curve * -0.9 + 1.0) * -100.0 / 20.0);
}

void NoiseGate::prepare (double hostRate)
{
    rate = hostRate;
    holdSamples = (float) (3.0 * rate * 0.001);
    threshold = 3.1622778e-5f;
    crestCoefficient = (float) std::exp (-1.0 / (200.0 * rate * 0.001));
    closeBaseMs = openBaseMs = 40.0f;
    adaptive = true;
}

void NoiseGate::clear() noexcept
{
    closeCount = openCount = 0;
    envelope = target = 0.0f;
    previousGain = gain = 0.0f;
    peakSquare = meanSquare = 0.0f;
}

float NoiseGate::processSample (float key, float input) noexcept
{
    if (adaptive)
    {
        const auto q = key * key;
        peakSquare = std::max (crestCoefficient * peakSquare + (1.0f - crestCoefficient) * q, q);
        meanSquare = crestCoefficient * meanSquare + (1.0f - crestCoefficient) * q + 1e-13f;
        const auto crest = peakSquare / meanSquare + 1e-13f;
        const auto closeMs = std::max (3.0f, 2.0f * closeBaseMs / crest);
        const auto openMs = std::max (3.0f, (2.0f * openBaseMs - 2.0f * closeBaseMs) / crest);
        closeCoefficient = (float) std::exp (-1.0 / ((double) closeMs * rate * 0.001));
        openCoefficient = (float) std::exp (-1.0 / ((double) openMs * rate * 0.001));
    }

    envelope = openCoefficient * envelope + (1.0f - closeCoefficient) * std::max (std::abs (key) - envelope, 0.0f);
    target = envelope < threshold ? 0.0f : 1.0f;

    if (previousGain > target)
    {
        openCount = 0;

        closeCount = countUp (closeCount);

        if (closeCount >= holdSamples)
            gain = closeCoefficient * gain + (1.0f - closeCoefficient) * target;
    }
    else
    {
        closeCount = 0;

        openCount = countUp (openCount);

        if (openCount >= holdSamples)
            gain = openCoefficient * gain + (1.0f - openCoefficient) * target;
    }

    // A closing gate's gain falls geometrically and would pass through the subnormals, which
    // cost time here and downstream: below -200 dB it is exactly closed.
    if (gain < 1.0e-10f)
        gain = 0.0f;

    previousGain = gain;
    return input * gain;
}

void GateKeyFilter::prepare (double hostRate)
{
    const auto limit = hostRate < 44100.0 ? 0.43 * hostRate : 19000.0;
    const auto exactG = std::tan (3.141592653589793 * std::min (312.0, limit) / hostRate);
    g = (float) exactG;
    G = (float) (1.0 / (1.0 + exactG));
}
