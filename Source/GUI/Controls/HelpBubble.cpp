#include "HelpBubble.h"

HelpBubble::HelpBubble (juce::Component& ownerToFollow, juce::Font bubbleFont)
    : owner (ownerToFollow), font (std::move (bubbleFont))
{
}

void HelpBubble::getContentSize (int& width, int& height)
{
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
    repaint();
}
