/*
 * Draws one of two ready-made pictures, chosen by the slot the owner last set, and repaints only
 * when that slot changes.
 */
#include "VK_CompareSwitch.h"

namespace quorvance
{
VK_CompareSwitch::VK_CompareSwitch (juce::Image slotAShown, juce::Image slotBShown) :
    juce::Button ("compareSwitch"), pictures { std::move (slotAShown), std::move (slotBShown) }
{
    setTooltip ("Compare A | B");
}

void VK_CompareSwitch::setShownSlot (int slot)
{
    if (slot != shownSlot)
    {
        shownSlot = slot;
        repaint();
    }
}

void VK_CompareSwitch::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // Slot 0 takes the first picture and any other number the second, so the index stays within
    // the array.
    const auto& picture = pictures[shownSlot == 0 ? 0 : 1];
    g.setOpacity (down ? 0.8f : highlighted ? 1.0f : 0.92f);
    g.drawImage (picture, getLocalBounds().toFloat(), juce::RectanglePlacement::centred);
}
} // namespace quorvance
