#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quorvance
{
// The editor's menus: a combo box whose list opens inside the plug-in window without ticks,
// whose mouse wheel steps the selection by item ID with wrap-around, and which ignores keys.
class VK_ComboBox : public juce::ComboBox
{
public:
    using juce::ComboBox::ComboBox;

    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    bool keyPressed (const juce::KeyPress&) override { return false; }
    void showPopup() override;

    int maxColumns = 1;
    bool popupUpwards = false;
    int itemHeight = 45;
    juce::Component* popupTarget = nullptr;
    // Called as the list opens, to bring its items (their ticks) up to date.
    std::function<void()> beforePopup;

private:
    juce::Time lastWheelTime;
};
} // namespace quorvance
