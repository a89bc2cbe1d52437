#pragma once

#include "PresetList.h"

namespace quorvance
{
// The preset chooser at the top of the face: shows the current preset's name (with "*" while
// it is modified) and pops up the tree of preset files below the presets folder. Choosing an
// entry only sets the text, with an asynchronous change notification; the owner loads it.
class VK_PresetMenu : public juce::ComboBox
{
public:
    VK_PresetMenu();

    bool keyPressed (const juce::KeyPress&) override { return false; }
    void showPopup() override;

    // Empties the lists and reads the folder again.
    void refreshPresetList (const juce::String& folder);

    // Shows the name at currentIndex, with "*" when the preset is modified.
    void setModified (bool isModified);

    // Sets the shown text to the name at an index (empty when out of range), notifying the
    // owner asynchronously.
    void showEntry (int index);

    // What the popup's answer does; its result callback lands here.
    void handlePopupResult (int result);

    static constexpr int openFolderItem = -1;

    int currentIndex = 1;
    PresetList list;
    bool modified = false;
    int maximumColumns = 1;
    bool popupUpwards = false;
    juce::Component* targetComponent = nullptr;
};
} // namespace quorvance
