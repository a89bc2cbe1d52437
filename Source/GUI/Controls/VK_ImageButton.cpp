/*
 * Gives the button a lock menu only when it is bound to a parameter of the right type.
 */
#include "VK_ImageButton.h"

namespace quorvance
{
VK_ImageButton::VK_ImageButton (juce::AudioProcessorParameter* boundParameter) : parameter (dynamic_cast<VK_FloatParameterBase*> (boundParameter))
{
    // The cast gives null for no parameter or another type.
    if (parameter != nullptr)
    {
        contextMenu = std::make_unique<VK_ControlContextualMenu> (*parameter);
        addAndMakeVisible (*contextMenu);
    }
}

VK_ImageButton::~VK_ImageButton() { contextMenu.reset(); }
} // namespace quorvance
