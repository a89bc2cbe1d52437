#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A caption that wraps onto a second line and squeezes its text before cutting it, drawn in
// its own font, colours and justification.
class VK_ResizableLabel : public juce::Label
{
public:
    VK_ResizableLabel (const juce::String& labelName, const juce::String& labelText);
    ~VK_ResizableLabel() override;

    void paint (juce::Graphics&) override;

    class VK_ResizableLabelLAF : public juce::LookAndFeel_V4
    {
    public:
        void drawLabel (juce::Graphics&, juce::Label&) override;
    };

private:
    VK_ResizableLabelLAF laf;
};
