#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quorvance
{
// The window that shows the settings panel: inside the editor that asks for it, in front of the
// face (on the desktop only without an editor), closed by hiding it.
class VK_SettingsDocumentWindow : public juce::DocumentWindow
{
public:
    VK_SettingsDocumentWindow();
    ~VK_SettingsDocumentWindow() override;

    void closeButtonPressed() override { setVisible (false); }

    // Shows the panel (not owned) at its size, centred over the given component, in that
    // component's editor.
    void showPanel (juce::Component& panel, juce::Component& centreAround);
};
} // namespace quorvance
