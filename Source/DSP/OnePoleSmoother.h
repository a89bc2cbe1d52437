#pragma once

#include "Pi.h"
#include "PreciseMath.h"

#include <atomic>
#include <cmath>

// A one-pole smoother with a 10 ms time constant at the processing rate. The target may be
// written from any thread; the audio thread reads it once per frame.
struct OnePoleSmoother
{
    void prepare (double processingRate)
    {
        setRate (processingRate);
        state = 0.0f;
    }

    // The coefficients for a rate; the current value stays.
    void setRate (double processingRate)
    {
        coefficient = FastMath::preciseExp ((float) (-2.0 * Dsp::pi / (processingRate * 0.01)));
        complement = 1.0f - coefficient;
    }

    float next() noexcept
    {
        state = target.load (std::memory_order_relaxed) * complement + state * coefficient;
        return state;
    }

    float coefficient = 0.0f;
    float complement = 1.0f;
    float state = 0.0f;
    std::atomic<float> target { 0.0f };
};
