/*
 * Paints the strip's frame for the slider's value, taken as a proportion of its range.
 */
#include "VK_Animation.h"

VK_Animation::VK_Animation (juce::Image strip, int frameCount, bool isHorizontalStrip) : filmStrip (std::move (strip), frameCount, isHorizontalStrip)
{
}

void VK_Animation::paint (juce::Graphics& g) { filmStrip.drawFrame (g, valueToProportionOfLength (getValue()), getWidth(), getHeight()); }
