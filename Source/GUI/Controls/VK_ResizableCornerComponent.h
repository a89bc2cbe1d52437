#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quorvance
{
// The editor's resize corner: invisible until the pointer is over it; a double-click returns
// the editor to its default size at the same position.
class VK_ResizableCornerComponent : public juce::ResizableCornerComponent
{
public:
    VK_ResizableCornerComponent (juce::Component* componentToResize, juce::ComponentBoundsConstrainer* sizeLimits);

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

    int doubleClickWidth = 400;
    int doubleClickHeight = 300;
};
} // namespace quorvance
