/*
 * Dims whatever lies beneath with a translucent black fill and keeps a fixed-size about panel
 * centred on top.
 */
#include "VK_NewAboutComponent.h"

namespace quorvance
{
VK_NewAboutComponent::VK_NewAboutComponent() { addAndMakeVisible (panel); }

void VK_NewAboutComponent::paint (juce::Graphics& g) { g.fillAll (juce::Colour (0x33000000)); }

void VK_NewAboutComponent::resized() { panel.centreWithSize (panelWidth, panelHeight); }
} // namespace quorvance
