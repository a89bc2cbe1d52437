// The lanes of the closing coefficients are vectors wider than the baseline's registers, passed
// between inlined functions; the compiler's note that such a passing differs between instruction
// sets concerns no call here.
#pragma GCC diagnostic ignored "-Wpsabi"

#include "NoiseGate.h"

#include "Architecture.h"
#include "FastExp.h"
#include "Pi.h"
#include "PreciseMath.h"
#include "StageLanes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// The exponent of a time constant's coefficient at the gate's rate: e^(-1 / (ms * rate / 1000)).
inline double exponentOf (float ms, double gateRate) noexcept { return -1.0 / ((double) ms * gateRate * 0.001); }

// e^(-1 / (ms * rate / 1000)) rounded once to float for each of n times, side by side; out has
// room for n rounded up to a multiple of four. Inlined into one function per instruction set,
// which passes it only pointers: the lanes' vectors never cross a call between instruction sets.
inline __attribute__ ((always_inline)) void closingCoefficients (const float* ms, float* out, int n, double gateRate) noexcept
{
    constexpr int numLanes = 4;
    using Lanes = StageLanes<numLanes>;

    for (int i = 0; i < n; i += numLanes)
    {
        Lanes::Doubles z {};
        for (int lane = 0; lane < numLanes; ++lane)
            z[lane] = exponentOf (ms[std::min (i + lane, n - 1)], gateRate);

        const auto coefficients = Lanes::exp (z);
        for (int lane = 0; lane < numLanes; ++lane)
            out[i + lane] = coefficients[lane];
    }
}

// The same in the widest instruction set the processor offers, chosen once when the library is
// loaded (as the circuit's lanes choose theirs): one function per instruction set, both taking
// exactly the same steps, so that they give the same bits.
void coefficientsForBaseline (const float* ms, float* out, int n, double gateRate) noexcept { closingCoefficients (ms, out, n, gateRate); }

#if TARNWICK_X86
__attribute__ ((target ("avx2"))) void coefficientsForAvx2 (const float* ms, float* out, int n, double gateRate) noexcept
{
    closingCoefficients (ms, out, n, gateRate);
}
#endif

using CoefficientsFunction = void (*) (const float*, float*, int, double) noexcept;

const CoefficientsFunction coefficientsFor = []
{
#if TARNWICK_X86
    __builtin_cpu_init();

    if (__builtin_cpu_supports ("avx2"))
        return &coefficientsForAvx2;
#endif
    return &coefficientsForBaseline;
}();

// The hold counters stop at their largest value: a gate left open for hours must keep
// following its key.
int countUp (int count) noexcept { return count < std::numeric_limits<int>::max() ? count + 1 : count; }

// The base of the threshold control's exponential curve.
const FastMath::Logarithm curveBase (3.4489799);
} // namespace

float NoiseGate::thresholdFor (float comp) noexcept
{
    // An exponential curve from 0 to 1 across the control, mapped onto -100 dB .. -10 dB.
    // Computed in double and rounded once: the gate's decision turns a few units in the last
    // place of its threshold into audible differences.
    const auto curve = FastMath::precisePow (curveBase, (double) comp) * 0.4083333 - 0.4083333;
    return (float) FastMath::precisePow (FastMath::logarithmOfTen(), (curve * -0.9 + 1.0) * -100.0 / 20.0);
}

void NoiseGate::prepare (double hostRate)
{
    rate = hostRate;
    holdSamples = (float) (3.0 * rate * 0.001);
    threshold = 3.1622778e-5f;
    crestCoefficient = (float) FastMath::preciseExp (-1.0 / (200.0 * rate * 0.001));
    closeBaseMs = openBaseMs = 40.0f;
    adaptive = true;
    // The rate changed what every time constant gives.
    closeTime = openTime = {};
}

float NoiseGate::TimeConstant::coefficient (float ms, double gateRate) noexcept
{
    // The same float as (float) preciseExp (...), computed only when the time changes: the
    // opening time rests at its floor, and so does the closing time on a peaky key.
    if (ms != lastMs)
    {
        lastMs = ms;
        lastCoefficient = FastMath::exp (exponentOf (ms, gateRate));
    }

    return lastCoefficient;
}

void NoiseGate::clear() noexcept
{
    closeCount = openCount = 0;
    envelope = target = 0.0f;
    previousGain = gain = 0.0f;
    fullyClosed = false;
    peakSquare = meanSquare = 0.0f;
}

inline __attribute__ ((always_inline)) void NoiseGate::measureCrest (float key, float& closeMs, float& openMs) noexcept
{
    const auto q = key * key;
    peakSquare = std::max (crestCoefficient * peakSquare + (1.0f - crestCoefficient) * q, q);
    meanSquare = crestCoefficient * meanSquare + (1.0f - crestCoefficient) * q + 1e-13f;
    const auto crest = peakSquare / meanSquare + 1e-13f;
    closeMs = std::max (3.0f, 2.0f * closeBaseMs / crest);
    openMs = std::max (3.0f, (2.0f * openBaseMs - 2.0f * closeBaseMs) / crest);
}

inline __attribute__ ((always_inline)) float NoiseGate::applyGain (float key, float input) noexcept
{
    envelope = openCoefficient * envelope + (1.0f - closeCoefficient) * std::max (std::abs (key) - envelope, 0.0f);
    target = envelope < threshold ? 0.0f : 1.0f;

    // A gain snapped to zero below still counts as above zero here, as the unsnapped gain would:
    // a fully closed gate stays in its closing branch, so it reopens only after the hold.
    if (previousGain > target || (fullyClosed && target == 0.0f))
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
    // cost time here and downstream: below -200 dB it is exactly closed. Only the sound changes:
    // the gain the decisions see would still be above zero, and fullyClosed remembers that.
    if (gain < 1.0e-10f)
    {
        fullyClosed = fullyClosed || gain > 0.0f;
        gain = 0.0f;
    }
    else
    {
        fullyClosed = false;
    }

    previousGain = gain;
    return input * gain;
}

float NoiseGate::processSample (float key, float input) noexcept
{
    if (adaptive)
    {
        float closeMs, openMs;
        measureCrest (key, closeMs, openMs);
        closeCoefficient = closeTime.coefficient (closeMs, rate);
        openCoefficient = openTime.coefficient (openMs, rate);
    }

    return applyGain (key, input);
}

void NoiseGate::processBlock (const float* keys, float* samples, int numSamples) noexcept
{
    if (!adaptive)
    {
        for (int i = 0; i < numSamples; ++i)
            samples[i] = applyGain (keys[i], samples[i]);

        return;
    }

    // The crest measurement runs ahead over a stretch of the block, the closing coefficients of
    // the whole stretch are computed side by side, then the envelope and the gain follow sample
    // by sample: the same arithmetic as processSample, in another order.
    float closeMs[maxStretch], openMs[maxStretch];
    alignas (64) float closeCoefficients[maxStretch];

    for (int start = 0; start < numSamples; start += maxStretch)
    {
        const auto n = std::min (maxStretch, numSamples - start);

        for (int i = 0; i < n; ++i)
            measureCrest (keys[start + i], closeMs[i], openMs[i]);

        coefficientsFor (closeMs, closeCoefficients, n, rate);

        for (int i = 0; i < n; ++i)
        {
            closeCoefficient = closeCoefficients[i];
            openCoefficient = openTime.coefficient (openMs[i], rate);
            samples[start + i] = applyGain (keys[start + i], samples[start + i]);
        }
    }
}

void GateKeyFilter::prepare (double hostRate)
{
    const auto limit = hostRate < 44100.0 ? 0.43 * hostRate : 19000.0;
    const auto exactG = FastMath::preciseTan (Dsp::pi * std::min (312.0, limit) / hostRate);
    g = (float) exactG;
    G = (float) (1.0 / (1.0 + exactG));
}
