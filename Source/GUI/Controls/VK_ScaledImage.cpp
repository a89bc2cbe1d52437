/*
 * Draws a valid image at its scale; an invalid one draws nothing.
 */
#include "VK_ScaledImage.h"

namespace quorvance
{
void VK_ScaledImage::paint (juce::Graphics& g)
{
    if (image.isValid())
        g.drawImageTransformed (image, juce::AffineTransform::scale (scale, scale));
}
} // namespace quorvance
