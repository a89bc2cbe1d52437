#pragma once

#include "DSP/Pi.h"

#include <cmath>
#include <vector>

// A DI guitar stand-in: plucked notes with a fast attack, a decaying harmonic series and a
// little pick noise, repeated every half second.
inline std::vector<float> makeGuitarSignal (double rate, int numSamples, double fundamental = 110.0, float peak = 0.4f)
{
    std::vector<float> out ((size_t) numSamples);
    const auto noteLength = (int) (0.5 * rate);
    unsigned noise = 12345u;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto t = (double) (i % noteLength) / rate;
        auto sample = 0.0;

        for (int h = 1; h <= 8; ++h)
            sample += std::sin (2.0 * Dsp::pi * fundamental * h * t) * std::exp (-t * (2.0 + h)) / (h * h);

        noise = noise * 1664525u + 1013904223u;
        const auto pick = ((double) (noise >> 8) / (double) (1u << 24) - 0.5) * std::exp (-t * 400.0);
        out[(size_t) i] = (float) (peak * (sample + 0.3 * pick));
    }

    return out;
}
