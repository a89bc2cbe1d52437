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
    const auto curve = std::pow (3.4489799f, comp) * 0.4083333f - 0.4083333f;
    return std::pow (10.0f, (curve * -0.9f + 1.0f) * -100.0f / 20.0f);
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
        closeCoefficient = std::exp ((float) (-1.0 / (closeMs * rate * 0.001)));
        openCoefficient = std::exp ((float) (-1.0 / (openMs * rate * 0.001)));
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

    previousGain = gain;
    return input * gain;
}

void GateKeyFilter::prepare (double hostRate)
{
    const auto limit = hostRate < 44100.0 ? 0.43 * hostRate : 19000.0;
    g = (float) std::tan (3.141592653589793 * std::min (312.0, limit) / hostRate);
    G = 1.0f / (1.0f + g);
}
