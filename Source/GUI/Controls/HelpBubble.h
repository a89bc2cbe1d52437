#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The speech bubble that the text buttons, the news icon and the film-strip knobs show beside
// themselves: one line of text, sized to it, in the owner's tooltip text colour. Its outline
// and background are the look and feel's bubble drawing.
class HelpBubble : public juce::BubbleComponent
{
public:
    HelpBubble (juce::Component& owner, juce::Font font);

    void getContentSize (int& width, int& height) override;
    void paintContent (juce::Graphics& g, int width, int height) override;

    // Points the bubble at its owner from the side the placement allows.
    void pointAtOwner();

    juce::Component& owner;
    juce::Font font;
    juce::String text;
};
