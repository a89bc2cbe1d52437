#pragma once

#include "PresetList.h"

#include <functional>

namespace quorvance
{
// The preset chooser at the top of the face: shows the current preset's name ("Default" when
// none is loaded, with "*" while it is modified) and pops up the factory bank and the tree of
// preset files below the presets folder, read afresh each time, the current entry ticked.
// Choosing an entry only tells the owner (onEntryChosen), which loads it.
class VK_PresetMenu : public juce::ComboBox
{
public:
    VK_PresetMenu();

    bool keyPressed (const juce::KeyPress&) override { return false; }
    void showPopup() override;

    // Empties the lists and reads the folder again.
    void refreshPresetList (const juce::String& folder);

    // Shows a preset: its name (or "Default"), a note when its file lies outside the presets
    // folder, and "*" when it is modified.
    void showPreset (const juce::String& name, const juce::String& path, bool isModified);

    // Shows the same preset with or without the modified marker.
    void setModified (bool isModified);

    // The index of the current preset in the lists, or -1 when it is not listed.
    int currentIndex() const { return list.indexOfCurrent (currentPath, currentName); }

    // What the popup's answer does; its result callback lands here.
    void handlePopupResult (int result);

    static constexpr int openFolderItem = -1;
    static constexpr const char* outsideNote = " (outside the presets folder)";

    std::function<void (int index)> onEntryChosen;
    // Shows a folder in the system's file browser.
    std::function<void (const juce::File&)> openFolder = [] (const juce::File& folder) { folder.startAsProcess(); };
    PresetList list;
    juce::String currentName, currentPath;
    bool modified = false;
    int maximumColumns = 1;
    bool popupUpwards = false;
    juce::Component* targetComponent = nullptr;
};
} // namespace quorvance
