/*
 * Paints the label through a look-and-feel object it owns, whatever look its parent uses.
 */
#include "VK_ResizableLabel.h"

VK_ResizableLabel::VK_ResizableLabel (const juce::String& labelName, const juce::String& labelText) : juce::Label (labelName, labelText)
{
    setLookAndFeel (&laf);
}

// A component must let go of a look before it is destroyed, and laf goes before the Label base
// does.
VK_ResizableLabel::~VK_ResizableLabel() { setLookAndFeel (nullptr); }

void VK_ResizableLabel::paint (juce::Graphics& g) { laf.drawLabel (g, *this); }

void VK_ResizableLabel::VK_ResizableLabelLAF::drawLabel (juce::Graphics& g, juce::Label& label)
{
    g.fillAll (label.findColour (juce::Label::backgroundColourId));
    // This starts out transparent, so a disabled label in editing gets no visible frame.
    juce::Colour frameColour;

    if (!label.isBeingEdited())
    {
        const auto alpha = label.isEnabled() ? 1.0f : 0.5f;
        g.setFont (getLabelFont (label));
        g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
        const auto textArea = label.getBorderSize().subtractedFrom (label.getLocalBounds());
        // Two lines at most; a minimum scale of 0 makes JUCE use its default squeeze limit.
        g.drawFittedText (label.getText(), textArea, label.getJustificationType(), 2, 0.0f);
        frameColour = label.findColour (juce::Label::outlineColourId).withMultipliedAlpha (alpha);
    }
    else if (label.isEnabled())
    {
        frameColour = label.findColour (juce::Label::outlineColourId);
    }

    g.setColour (frameColour);
    g.drawRect (label.getLocalBounds());
}
