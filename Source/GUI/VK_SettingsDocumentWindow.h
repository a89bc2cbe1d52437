#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quorvance
{
// The window that shows the settings panel: on the desktop, on top, closed by hiding it.
class VK_SettingsDocumentWindow : public juce::DocumentWindow
{
public:
    VK_SettingsDocumentWindow();
    ~VK_SettingsDocumentWindow() override;

    void closeButtonPressed() override { setVisible (false); }

    // Shows the panel (not owned) at its size, centred over the given component.
    void showPanel (juce::Component& panel, juce::Component& centreAround);
};
} // namespace quorvance
