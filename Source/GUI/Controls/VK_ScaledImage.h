#pragma once

#include "ReducedImages.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace quorvance
{
// A picture drawn at a scale from the component's origin; the owner sizes the component.
class VK_ScaledImage : public juce::Component
{
public:
    void paint (juce::Graphics& g) override { drawing.draw (g, image, juce::AffineTransform::scale (scale)); }

    juce::Image image;
    float scale = 1.0f;

private:
    ReducedImages drawing;
};
} // namespace quorvance
