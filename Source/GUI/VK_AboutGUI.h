#pragma once

#include "GUI/Controls/VK_TextButton.h"

namespace quorvance
{
// The about panel: the maker's logo, the product's name, version and build identifiers, a
// description with credits, and a rights notice, on a dark rounded panel with a close button.
class VK_AboutGUI : public juce::Component, private juce::Button::Listener
{
public:
    VK_AboutGUI();
    ~VK_AboutGUI() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    static juce::String descriptionText();
    static juce::String versionText();
    static juce::String footerText();

    juce::Label contentBox { "about_contentBox" }, titleLabel { "about_title" }, versionLabel { "about_versionLabel" },
        footerLabel { "about_footerLabel" };
    std::unique_ptr<VK_TextButton> closeButton;

private:
    void buttonClicked (juce::Button*) override;
    void buttonStateChanged (juce::Button*) override {}

    juce::Image logo;
};
} // namespace quorvance
