/*
 * Sizes, places and paints a one-line text bubble for an owner component. The owner calls attach
 * once to give it a parent and a look, then show for new text. Placement measures the current text
 * through getContentSize, so the text must be set before pointAtOwner runs.
 */
#include "HelpBubble.h"

HelpBubble::HelpBubble (juce::Component& ownerToFollow, juce::Font bubbleFont) : owner (ownerToFollow), font (std::move (bubbleFont)) {}

void HelpBubble::getContentSize (int& width, int& height)
{
    // The 18 pixels are shared by both sides; a font height of 15 gives a bubble 24 high.
    width = font.getStringWidth (text) + 18;
    height = (int) (font.getHeight() * 1.6f);
}

void HelpBubble::paintContent (juce::Graphics& g, int width, int height)
{
    g.setFont (font);
    g.setColour (owner.findColour (juce::TooltipWindow::textColourId));
    g.drawText (text, 0, 0, width, height, juce::Justification::centred, true);
}

void HelpBubble::pointAtOwner()
{
    setPosition (&owner, 15, 10);
    // New text of the same width leaves the bounds unchanged, so the repaint is requested
    // explicitly.
    repaint();
}

void HelpBubble::attach (juce::Component* parent, int placement, juce::LookAndFeel& bubbleLook)
{
    setAlwaysOnTop (true);
    setAllowedPlacement (placement);
    setLookAndFeel (&bubbleLook);

    if (parent != nullptr)
        parent->addChildComponent (*this);
    else
        addToDesktop (juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresMouseClicks);

    setVisible (false);
}

void HelpBubble::show (const juce::String& newText)
{
    text = newText;
    setVisible (true);
    pointAtOwner();
}

void HelpBubble::drawArrowless (juce::Graphics& g,
                                juce::BubbleComponent& bubble,
                                const juce::Rectangle<float>& body,
                                juce::PathStrokeType outlineStroke)
{
    // The outline is stroked after the fill so that the background does not cover its inner half.
    juce::Path outline;
    outline.addRoundedRectangle (body, 6.0f);
    g.setColour (bubble.findColour (juce::BubbleComponent::backgroundColourId));
    g.fillPath (outline);
    g.setColour (bubble.findColour (juce::BubbleComponent::outlineColourId));
    g.strokePath (outline, outlineStroke);
}
