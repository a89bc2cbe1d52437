#pragma once

#include "LevelMeter.h"

namespace foleys
{
// Draws level meters and holds their colours; a meter's own colours take precedence.
class LevelMeterLookAndFeel : public juce::LookAndFeel_V4
{
public:
    LevelMeterLookAndFeel();

    // The lowest level the scale shows; the top of the scale is 0 dBFS.
    static constexpr float scaleFloorDecibels = -60.0f;

    // Where a linear gain sits on the meter's scale, from 0 (floor) to 1 (full scale).
    static float proportionForLevel (float gain) noexcept;

    virtual void drawMeter (juce::Graphics&, const LevelMeter&, const LevelMeterSource*, juce::Rectangle<float> bounds);

    // The bar's colour at a proportion of the scale: low to mid over the lower half, mid to max above.
    juce::Colour gradientColourAt (const LevelMeter&, float proportion) const;

protected:
    juce::Colour colourFor (const LevelMeter&, int colourId) const;
    virtual void drawChannel (juce::Graphics&, const LevelMeter&, const LevelMeterSource&, int channel, juce::Rectangle<float> column);
};
} // namespace foleys
