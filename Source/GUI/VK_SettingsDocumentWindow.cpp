/*
 * Shows a borrowed panel in a window that is sized to it, attached to the editor or the desktop,
 * positioned, and only then made visible and raised; the destructor lets go of the panel without
 * deleting it.
 */
#include "VK_SettingsDocumentWindow.h"

#include "GUI/Controls/OwnedDialogs.h"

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
    // Comes first: the true resizes the window to the panel, and the centring below uses that
    // size.
    setContentNonOwned (&panel, true);

    // Inside the editor, in front of the face; without an editor, on the desktop.
    if (auto* editor = OwnedDialogs::editorOf (&centreAround))
    {
        // A window reopened in the same editor is already its child.
        if (getParentComponent() != editor)
            editor->addChildComponent (this);

        centreAroundComponent (&centreAround, getWidth(), getHeight());
        OwnedDialogs::fitInside (*this);
    }
    else
    {
        if (!isOnDesktop())
            addToDesktop();

        const auto area = centreAround.getScreenBounds();
        setTopLeftPosition (area.getCentreX() - getWidth() / 2, area.getCentreY() - getHeight() / 2);
    }

    setVisible (true);
    toFront (true);
}
} // namespace quorvance
