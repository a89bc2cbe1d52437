#pragma once

#include "HelpBubble.h"
#include "VK_TextButtonLAF.h"

// The editor's small command button: flat, one line of text or an icon glyph, and a help
// bubble below it once the pointer has rested on it for half a second.
// Its timer is public, so that tests can tick it rather than wait for it.
class VK_TextButton : public juce::TextButton, public juce::Timer
{
public:
    VK_TextButton (juce::uint32 textOffColour, juce::uint32 textOnColour);
    ~VK_TextButton() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    class helpPopupDisplayComponent : public HelpBubble
    {
    public:
        using HelpBubble::HelpBubble;
    };

    juce::String helpText;
    juce::Component* popupParent = nullptr;
    bool helpPopupsEnabled = false;
    std::unique_ptr<helpPopupDisplayComponent> popup;
    VK_TextButtonLAF laf;

private:
    void timerCallback() override;
};
