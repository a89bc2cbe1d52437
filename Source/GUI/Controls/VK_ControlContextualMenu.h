#pragma once

#include "VK_FloatParameterBase.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace quorvance
{
// The right-click menu of a knob: it names the parameter and locks it against presets, state
// restores and randomising, or asks the window to unlock every parameter. Draws nothing.
class VK_ControlContextualMenu : public juce::Component
{
public:
    explicit VK_ControlContextualMenu (VK_FloatParameterBase& parameterToLock);

    void paint (juce::Graphics&) override {}

    void showMenu();

    enum MenuItem
    {
        lockItem = 1,
        unlockAllItem = 2
    };

    // What choosing an item does; the menu's result callback lands here.
    void handleMenuResult (int result);

    VK_FloatParameterBase* const parameter;
};
} // namespace quorvance
