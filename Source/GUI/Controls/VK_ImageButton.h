#pragma once

#include "VK_ControlContextualMenu.h"

namespace quorvance
{
// The footswitch: an image button that the mouse wheel neither presses nor scrolls past. It
// keeps its parameter's lock menu as a child, but no click opens it: every button presses.
class VK_ImageButton : public juce::ImageButton
{
public:
    explicit VK_ImageButton (juce::AudioProcessorParameter* boundParameter = nullptr);
    ~VK_ImageButton() override;

    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override {}

    VK_FloatParameterBase* const parameter;

private:
    std::unique_ptr<VK_ControlContextualMenu> contextMenu;
};
} // namespace quorvance
