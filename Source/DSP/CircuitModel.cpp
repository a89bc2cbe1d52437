#include "CircuitModel.h"

#include <cmath>

const char* CircuitModel::typeName (int type) noexcept
{
    static constexpr const char* names[numTypes] = { "Default", "VK Stock", "FAT Ripper", "K-Mod",
                                                     "JCM",     "CGS Mod",  "Bass Mod",   "Vintage" };
    return juce::isPositiveAndBelow (type, numTypes) ? names[type] : nullptr;
}

void CircuitModel::prepare (double rate)
{
    processingRate = rate;
}

void CircuitModel::setCircuitType (int type) noexcept
{
    useDefaultModel = (type == 0);

    if (auto* n = typeName (type))
        name = n;
    else
        inputScale = (float) std::pow (10.0, -0.6);
}

void CircuitModel::setControls (float tone, float, float newLevel) noexcept
{
    toneBlend = 0.5 * tone;
    level = newLevel;
}

float CircuitModel::processSample (float x) noexcept
{
    return x;
}
