/*
 * Starts a delay when the pointer enters, shows the help bubble when it ends, and drops both when
 * the pointer leaves.
 */
#include "VK_TextButton.h"

VK_TextButton::VK_TextButton (juce::uint32 textOffColour, juce::uint32 textOnColour)
{
    laf.setColour (juce::TextButton::textColourOffId, juce::Colour (textOffColour));
    laf.setColour (juce::TextButton::textColourOnId, juce::Colour (textOnColour));
    setLookAndFeel (&laf);
}

VK_TextButton::~VK_TextButton()
{
    stopTimer();
    // laf is declared after popup and so is destroyed before it; without this the bubble would
    // outlive the look it was attached with.
    popup.reset();
    setLookAndFeel (nullptr);
}

void VK_TextButton::mouseEnter (const juce::MouseEvent& event)
{
    if (helpPopupsEnabled)
        startTimer (500);

    juce::TextButton::mouseEnter (event);
}

void VK_TextButton::mouseExit (const juce::MouseEvent& event)
{
    if (helpPopupsEnabled)
    {
        popup.reset();
        stopTimer();
    }

    juce::TextButton::mouseExit (event);
}

void VK_TextButton::timerCallback()
{
    if (helpPopupsEnabled)
    {
        popup = std::make_unique<helpPopupDisplayComponent> (*this, juce::Font (24.0f));
        popup->attach (popupParent, juce::BubbleComponent::below, laf);
        popup->show (helpText);
    }

    // JUCE timers repeat, so this makes it one-shot.
    stopTimer();
}
