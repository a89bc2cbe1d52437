/*
 * Draws a button as a slightly inset flat rectangle with one line of text, and leaves bubbles to
 * HelpBubble.
 */
#include "VK_TextButtonLAF.h"

#include "HelpBubble.h"

VK_TextButtonLAF::VK_TextButtonLAF()
{
    setColour (juce::TextButton::buttonColourId, juce::Colour (0x00000000));
    setColour (juce::TextButton::buttonOnColourId, juce::Colour (0x00000000));
    setColour (juce::TextButton::textColourOnId, juce::Colour (0xff008000));
    setColour (juce::TextButton::textColourOffId, juce::Colour (0xffff0000));
}

void VK_TextButtonLAF::drawButtonBackground (
    juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour, bool isHighlighted, bool isDown)
{
    auto base = backgroundColour.withMultipliedSaturation (button.hasKeyboardFocus (true) ? 1.3f : 0.9f)
                    .withMultipliedAlpha (button.isEnabled() ? 0.9f : 0.5f);

    // contrasting() lays black or white over the colour, so even a fully transparent background
    // gets a faint tint: 0.1 alpha under the pointer, 0.2 while pressed.
    if (isHighlighted || isDown)
        base = base.contrasting (isDown ? 0.2f : 0.1f);

    const auto w = (float) button.getWidth() - 1.0f;
    const auto h = (float) button.getHeight() - 1.0f;

    if (w > 0.0f && h > 0.0f)
    {
        // The inset grows with the shorter side up to a limit of 1.5. A button of 81 x 31 gives w
        // = 80 and h = 30, so t = 13.5 * 0.1 = 1.35, and the rectangle starts at 1.175 and
        // measures 78.65 x 28.65.
        const auto t = juce::jmin (juce::jmin (w, h) * 0.45f, 15.0f) * 0.1f;
        g.setColour (base);
        g.fillRect (t / 2.0f + 0.5f, t / 2.0f + 0.5f, w - t, h - t);
    }
}

juce::Font VK_TextButtonLAF::getTextButtonFont (juce::TextButton&, int) { return font; }

void VK_TextButtonLAF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setFont (getTextButtonFont (button, button.getHeight()));
    const auto colourId = button.getToggleState() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId;
    g.setColour (button.findColour (colourId).withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));
    // The text area is 98% of the button from its top left, so centred text sits slightly up and
    // left: at 49 across a width of 100. Text that is too long ends in an ellipsis.
    g.drawText (button.getButtonText(), juce::Rectangle<float> (0.0f, 0.0f, (float) button.getWidth() * 0.98f, (float) button.getHeight() * 0.98f),
                justification, true);
}

void VK_TextButtonLAF::drawBubble (juce::Graphics& g, juce::BubbleComponent& bubble, const juce::Point<float>&, const juce::Rectangle<float>& body)
{
    HelpBubble::drawArrowless (g, bubble, body, juce::PathStrokeType (2.0f));
}
