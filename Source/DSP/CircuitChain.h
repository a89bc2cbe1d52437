#pragma once

#include "CircuitModel.h"
#include "PreciseMath.h"
#include "RangeLimit.h"

#include <cmath>

// The chain of the modelled types, step by step, described once for the per-sample path
// (chainStep) and for the lanes of the block path, which run the tanh stages side by side and
// make each step's output from the same description (passesLowpass, stepScale). Each step keeps
// its own states only, so that consecutive steps can work on different samples.
namespace CircuitChain
{
inline const double inputBoost = FastMath::precisePow (FastMath::logarithmOfTen(), 0.125);
inline const double outputGain = (double) FastMath::precisePow (FastMath::logarithmOfTen(), 0.4f);
} // namespace CircuitChain

inline float CircuitModel::scaledInput (float x) const noexcept { return (float) ((double) inputScale * CircuitChain::inputBoost * x); }

template <int step>
inline CircuitModel::Stage& CircuitModel::stageOf() noexcept
{
    if constexpr (step == 0)
        return inputStage;
    else if constexpr (step == 1)
        return couplingStage;
    else if constexpr (step == 2)
        return preGainStage;
    else if constexpr (step == 3)
        return driveInStage;
    else if constexpr (step == 5)
        return smoothStage;
    else if constexpr (step == 6)
        return driveStage;
    else if constexpr (step == 8)
        return clipHighStage;
    else
    {
        static_assert (step == 9, "steps 4, 7 and 10 have no single tanh stage");
        return clipLowStage;
    }
}

inline double CircuitModel::stepScale (int step) const noexcept { return step == 2 ? gainLinear : step == 3 ? driveScale : 1.0; }

template <int step>
inline float CircuitModel::stepOutput (float in, float lowpassed) const noexcept
{
    if constexpr (passesLowpass (step))
        return lowpassed;
    else if constexpr (step == 2 || step == 3)
        return (float) ((in - lowpassed) * stepScale (step));
    else
        return in - lowpassed;
}

// The tone stack: both stages low-pass the clipped signal; the blend of the low-pass and the
// high-pass, at the level, through the output gain.
inline float CircuitModel::toneOutput (float lowpassed, float highpassed) const noexcept
{
    const auto out = (float) ((highpassed * toneBlend + (1.0 - toneBlend) * lowpassed) * level);
    return (float) (out * CircuitChain::outputGain);
}

template <typename Tanh, int step>
inline float CircuitModel::chainStep (float u) noexcept
{
    static_assert (step >= 0 && step < numChainSteps);

    if constexpr (step == 4)
    {
        // The op-amp's output stage.
        return postLowpass.linearLowpass ((float) (opampClipper.lookup ((double) u) * rail));
    }
    else if constexpr (step == 7)
    {
        // The diode clipper, then the DC blocker.
        if (diodeCount <= 0)
            return u;

        const auto n = (int) compositeClipper.size();
        const auto lo = -DiodeTable::tableRange;
        const auto hi = DiodeTable::tableRange;
        const auto p = (limitToRange ((double) u, lo, hi) - lo) * ((double) (n - 1) / (hi - lo));
        const auto i = (int) p;
        const auto a = i < n ? (double) compositeClipper[(size_t) i] : 0.0;
        const auto b = i + 1 < n ? (double) compositeClipper[(size_t) i + 1] : 0.0;
        const auto f = p - (double) i;
        return dcBlocker.linearHighpass ((float) (a * (1.0 - f) + b * f));
    }
    else if constexpr (step == 10)
    {
        const auto shaped = Tanh::of (u);
        const auto lowpassed = toneLowStage.lowpassFromShaped<Tanh> (shaped);
        return toneOutput (lowpassed, u - toneHighStage.lowpassFromShaped<Tanh> (shaped));
    }
    else
    {
        const auto in = step == 0 ? scaledInput (u) : u;
        return stepOutput<step> (in, stageOf<step>().template lowpass<Tanh> (in));
    }
}
