#include "VK_SettingsDocumentWindow.h"

namespace quorvance
{
VK_SettingsDocumentWindow::VK_SettingsDocumentWindow() :
    juce::DocumentWindow ("Settings", juce::Colour (0xff808080), juce::DocumentWindow::closeButton, false)
{
    setAlwaysOnTop (true);
}

VK_SettingsDocumentWindow::~VK_SettingsDocumentWindow() { clearContentComponent(); }

void VK_SettingsDocumentWindow::showPanel (juce::Component& panel, juce::Component& centreAround)
{
    setContentNonOwned (&panel, true);

    // The window goes on the desktop when first asked for, not with every editor that opens.
    if (!isOnDesktop())
        addToDesktop();

    const auto area = centreAround.getScreenBounds();
    setTopLeftPosition (area.getCentreX() - getWidth() / 2, area.getCentreY() - getHeight() / 2);
    setVisible (true);
    toFront (true);
}
} // namespace quorvance
