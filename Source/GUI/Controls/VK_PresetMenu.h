#pragma once

#include "State/PresetList.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace quorvance
{
// Fills a popup menu from the preset tree: the factory bank in a sub-menu of its own (a sub-menu
// per circuit type), then the folder's presets (sub-folders as sub-menus); item IDs are the
// entries' indices plus one. The entry whose path is currentPath is ticked, and the bank's
// sub-menu when that entry is one of the bank's.
void fillPresetMenu (juce::PopupMenu& menu, const PresetList& list, const juce::String& currentPath);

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
