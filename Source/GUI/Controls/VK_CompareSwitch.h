#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quorvance
{
// The top bar's A | B switch: a picture of the two slots with the shown one lit. A click flips
// to the other slot; the owner listens and says which slot is shown.
class VK_CompareSwitch : public juce::Button
{
public:
    VK_CompareSwitch (juce::Image slotAShown, juce::Image slotBShown);

    void setShownSlot (int slot);
    int getShownSlot() const noexcept { return shownSlot; }

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

private:
    juce::Image pictures[2];
    int shownSlot = 0;
};
} // namespace quorvance
