/*
 * Draws an image directly at half its size or more, and otherwise from a smaller copy made once
 * and kept per image.
 */
#include "ReducedImages.h"

#include <cmath>

namespace quorvance
{
void ReducedImages::draw (juce::Graphics& g, const juce::Image& image, const juce::AffineTransform& placement, bool fillAlphaChannelWithCurrentBrush)
{
    if (!image.isValid())
        return;

    // The placements here scale and move, never rotate.
    const auto shown = std::sqrt (std::abs (placement.getDeterminant())) * g.getInternalContext().getPhysicalPixelScaleFactor();

    if (shown >= 0.5f)
    {
        g.drawImageTransformed (image, placement, fillAlphaChannelWithCurrentBrush);
        return;
    }

    // The copies all belong to one scale, so a new scale discards them.
    if (shown != copiesFor)
    {
        copies.clear();
        copiesFor = shown;
    }

    auto& reduced = copies[image.getPixelData()];

    if (!reduced.isValid())
    {
        reduced = image;

        // An 800 pixel picture shown at 0.2 needs 160: it is halved to 400 and 200, but not to
        // 100.
        while ((float) reduced.getWidth() * 0.5f >= (float) image.getWidth() * shown && reduced.getWidth() > 1 && reduced.getHeight() > 1)
            reduced = reduced.rescaled (reduced.getWidth() / 2, reduced.getHeight() / 2, juce::Graphics::highResamplingQuality);
    }

    // Stretches the copy back to full size, so that placement applies unchanged.
    const auto toFull =
        juce::AffineTransform::scale ((float) image.getWidth() / (float) reduced.getWidth(), (float) image.getHeight() / (float) reduced.getHeight());
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImageTransformed (reduced, toFull.followedBy (placement), fillAlphaChannelWithCurrentBrush);
}
} // namespace quorvance
