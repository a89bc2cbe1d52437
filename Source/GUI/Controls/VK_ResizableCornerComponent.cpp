/*
 * Shows and hides the corner through its alpha alone, so it still receives the mouse while it
 * can't be seen.
 */
#include "VK_ResizableCornerComponent.h"

namespace quorvance
{
VK_ResizableCornerComponent::VK_ResizableCornerComponent (juce::Component* componentToResize, juce::ComponentBoundsConstrainer* sizeLimits) :
    juce::ResizableCornerComponent (componentToResize, sizeLimits)
{
}

void VK_ResizableCornerComponent::mouseEnter (const juce::MouseEvent&) { setAlpha (1.0f); }

void VK_ResizableCornerComponent::mouseExit (const juce::MouseEvent&) { setAlpha (0.0f); }

void VK_ResizableCornerComponent::mouseDoubleClick (const juce::MouseEvent&)
{
    // The parent is what gets resized, not the component given to the constructor; without a
    // parent nothing happens.
    if (auto* editor = getParentComponent())
        editor->setBounds (editor->getX(), editor->getY(), doubleClickWidth, doubleClickHeight);
}
} // namespace quorvance
