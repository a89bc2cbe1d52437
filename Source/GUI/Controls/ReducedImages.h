#pragma once

#include <juce_graphics/juce_graphics.h>

#include <map>

namespace quorvance
{
// Pictures drawn at less than half their size lose thin strokes, such as the printing on the
// pedal at the Small size: the renderer blends two by two pixels at most. draw() draws a copy
// reduced by halves while each half is still no smaller than what is shown, kept until the scale
// shown changes.
class ReducedImages
{
public:
    void draw (juce::Graphics&, const juce::Image&, const juce::AffineTransform& placement, bool fillAlphaChannelWithCurrentBrush = false);

private:
    std::map<juce::ImagePixelData*, juce::Image> copies;
    float copiesFor = 0.0f;
};
} // namespace quorvance
