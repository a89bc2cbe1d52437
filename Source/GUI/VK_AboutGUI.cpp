/*
 * Builds the about panel from four labels, a close button and a logo painted behind them. The
 * constructor sets texts and looks, resized() places the controls and paint() draws the frame.
 * Heights and vertical positions are fixed, while widths follow the panel. Closing hides the
 * parent, so the panel has to sit in an overlay of its own.
 */
#include "VK_AboutGUI.h"

#include "BuildId.h"
#include "PluginIdentity.h"

#include <BinaryData.h>

namespace quorvance
{
VK_AboutGUI::VK_AboutGUI()
{
    struct Text
    {
        juce::Label& label;
        juce::String text;
        juce::Font font;
        juce::Justification justification;
    };

    // Each entry refers to its label, so copying the entry into t still sets up the panel's own
    // label.
    for (auto t : { Text { contentBox, descriptionText(), juce::Font (20.0f), juce::Justification::centredLeft },
                    Text { titleLabel, "Tarnwick", juce::Font (24.0f, juce::Font::bold), juce::Justification::centred },
                    Text { versionLabel, versionText(), juce::Font (20.0f), juce::Justification::centred },
                    Text { footerLabel, footerText(), juce::Font (20.0f), juce::Justification::centred } })
    {
        t.label.setText (t.text, juce::dontSendNotification);
        t.label.setFont (t.font);
        t.label.setJustificationType (t.justification);
        t.label.setColour (juce::Label::textColourId, juce::Colour (0xffffffff));
        t.label.setEditable (false);
        addAndMakeVisible (t.label);
    }

    // Both text colours are white, so the toggle state makes no difference to the cross.
    closeButton = std::make_unique<VK_TextButton> (0xffffffff, 0xffffffff);
    closeButton->setName ("about_closeButton");
    closeButton->setButtonText ("x");
    closeButton->laf.font = juce::Font (24.0f);
    closeButton->setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    closeButton->addListener (this);
    addAndMakeVisible (*closeButton);

    logo = juce::ImageCache::getFromMemory (BinaryData::makerlogo_png, BinaryData::makerlogo_pngSize);
}

VK_AboutGUI::~VK_AboutGUI() { closeButton->removeListener (this); }

juce::String VK_AboutGUI::descriptionText()
{
    // The leading juce::String makes the + signs join text; two plain literals can't be added.
    return juce::String ("Analog modeled distortion pedal.") + "\r\n\r\n" +
           "Circuit modelling, sound design and code by the Quorvance team. Pictures drawn with our own tools; "
           "text set in PT Sans by ParaType, icons from Font Awesome by Dave Gandy." +
           "\r\n\r\n" + "Please visit " + juce::URL (PluginIdentity::webAddress).getDomain() +
           " to review the end-user terms of this product and to get support.";
}

juce::String VK_AboutGUI::versionText()
{
    return "v" + juce::String (PluginIdentity::versionString) + "\r\n(" + TARNWICK_BUILD_ID + ")" +
           "\r\nFramework version: " + juce::String (JUCE_MAJOR_VERSION) + "." + juce::String (JUCE_MINOR_VERSION) + "." +
           juce::String (JUCE_BUILDNUMBER);
}

juce::String VK_AboutGUI::footerText()
{
    // The literal holds non-ASCII bytes, which the plain char constructor of juce::String doesn't
    // take, hence fromUTF8(). The closing year is that of the build and does not move on at run
    // time.
    return juce::String::fromUTF8 ("\xc2\xa9 2014-") + juce::String (juce::Time::getCompilationDate().getYear()) + " Quorvance. All rights reserved.";
}

void VK_AboutGUI::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    // jmax keeps the size from going negative while the panel has none: a width of 0 gives 0, not
    // -1. The outline's 3-pixel stroke is centred on the edge at 0.5, so it spans -1 to 2 and the
    // component's bounds cut off its outer pixel.
    const juce::Rectangle<float> panel (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f));
    g.setColour (juce::Colour (0xff393a3c));
    g.fillRoundedRectangle (panel, 12.0f);
    g.setColour (juce::Colours::white);
    g.drawRoundedRectangle (panel, 12.0f, 3.0f);

    // The sum comes to half the width less half the logo: for a width of 600 and a logo 201 wide,
    // 300 - 100 = 200.
    if (logo.isValid())
        g.drawImageAt (logo, (int) ((w - 1.0f) * 0.5f + 0.5f - (float) (logo.getWidth() / 2)), 20);
}

void VK_AboutGUI::resized()
{
    // closeButton is used below without a check, so the constructor must have made it before the
    // panel is given a size.
    const auto w = getWidth();
    titleLabel.setBounds (0, 100, w, 30);
    versionLabel.setBounds (0, titleLabel.getY() + 36, w, 80);
    contentBox.setBounds (30, 200, w - 60, 320);
    footerLabel.setBounds (0, 640, w, 30);
    closeButton->setBounds (w - 50, 0, 48, 48);
}

void VK_AboutGUI::buttonClicked (juce::Button* button)
{
    // The panel itself stays visible inside the hidden parent, so showing the parent again brings
    // it back.
    if (button == closeButton.get())
        if (auto* overlay = getParentComponent())
            overlay->setVisible (false);
}
} // namespace quorvance
