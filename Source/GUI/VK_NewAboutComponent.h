#pragma once

#include "VK_AboutGUI.h"

namespace quorvance
{
// The about box: a dimming overlay over the whole face with the about panel centred in it.
// While shown it takes the clicks, so the controls beneath wait until it is closed.
class VK_NewAboutComponent : public juce::Component
{
public:
    VK_NewAboutComponent();

    void paint (juce::Graphics&) override;
    void resized() override;

    VK_AboutGUI panel;
    int panelWidth = 570, panelHeight = 680;
};
} // namespace quorvance
