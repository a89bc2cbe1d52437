#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The presets below a folder as the preset menu shows them: the folder tree read depth first
// (within PresetFolderScan's limits), each level in natural order of full paths, regular ".qvp"
// files only, with the names and full paths kept in two parallel lists whose index is the menu
// item ID minus one.
class PresetList
{
public:
    // Empties both lists and reads the folder again.
    void refresh (const juce::String& folder);

    // Adds the folder's presets to a popup menu (sub-folders as sub-menus), storing each entry
    // at the next index of the lists. An entry at currentIndex is ticked.
    void addFolderToMenu (juce::PopupMenu& menu, const juce::String& folder, int currentIndex);

    // Empty when the index is outside the lists.
    juce::String nameAt (int index) const { return presetNames[index]; }
    juce::String pathAt (int index) const { return presetPaths[index]; }
    int size() const { return presetPaths.size(); }

    juce::String presetFolder;
    int nextItemNumber = 0;
    juce::StringArray presetPaths;
    juce::StringArray presetNames;

private:
    void addFolder (juce::PopupMenu& menu, const juce::String& folder, int currentIndex, class PresetFolderScan& scan);
};

// Where the preset menu goes for each command, given the current index c and the number of
// entries n. A negative result means the selection stays.
namespace PresetIndex
{
// Backward wraps to the last entry; also used to pick the entry after a deletion.
int stepBackward (int c, int n) noexcept;
// Forward wraps to the first entry.
int stepForward (int c, int n) noexcept;
// After a save: the first entry of that name, or the second entry when none matches.
int afterSave (const juce::StringArray& names, const juce::String& savedName) noexcept;

struct Sync
{
    juce::String shownPresetName;
    int index;
    bool showModifiedMarker; // whether the menu takes its marker from the stored flag
};

// Points the menu at the processor's current preset when an editor opens.
Sync sync (float lastPresetIndex, const juce::String& currentPresetName, const juce::StringArray& names);
} // namespace PresetIndex
