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

    // Puts the bubble, hidden, on top inside the parent (or on the desktop when there is
    // none), drawn by the given look and feel and placed on the allowed side of its owner.
    void attach (juce::Component* parent, int placement, juce::LookAndFeel& bubbleLook);

    // Shows the text, pointing at the owner.
    void show (const juce::String& newText);

    // Points the bubble at its owner from the side the placement allows.
    void pointAtOwner();

    // The bubble drawing the editor's looks share: a rounded body, no arrow.
    static void drawArrowless (juce::Graphics&, juce::BubbleComponent&, const juce::Rectangle<float>& body, juce::PathStrokeType outlineStroke);

    juce::Component& owner;
    juce::Font font;
    juce::String text;
};
