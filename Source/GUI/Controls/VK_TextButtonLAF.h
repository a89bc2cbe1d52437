#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The small command buttons' look: a flat background that is invisible with the default
// colours, one line of text (usually an icon glyph) in one shared font, and arrowless bubbles.
class VK_TextButtonLAF : public juce::LookAndFeel_V4
{
public:
    VK_TextButtonLAF();

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour, bool isHighlighted, bool isDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isHighlighted, bool isDown) override;
    void drawBubble (juce::Graphics&, juce::BubbleComponent&, const juce::Point<float>& tip, const juce::Rectangle<float>& body) override;

    juce::Font font;
    juce::Justification justification { juce::Justification::centred };
};
