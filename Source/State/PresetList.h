#pragma once

#include <juce_core/juce_core.h>

#include <vector>

class PresetFolderScan;

// One node of the preset tree: a folder (its name and what it holds) or an entry (its name and
// its index in the lists).
struct PresetNode
{
    juce::String name;
    int index = -1;
    std::vector<PresetNode> children;

    bool isFolder() const { return index < 0; }
};

// The presets as the preset menu shows them and the preset buttons step through them: first
// the factory bank, then the tree below a folder read depth first (within PresetFolderScan's
// limits), each level in natural order of full paths, regular ".qvp" files only. Names and
// paths are kept in two parallel lists whose index is the menu item ID minus one; a factory
// entry's path is the bank's own (FactoryPresets::pathFor).
class PresetList
{
public:
    // Empties both lists and reads them again: the factory bank, then the folder's presets.
    void refresh (const juce::String& folder);

    // The entries as a tree: the factory bank as its first folder (a folder per circuit type),
    // then the folder's presets and sub-folders.
    const PresetNode& tree() const { return root; }

    // Empty when the index is outside the lists.
    juce::String nameAt (int index) const { return presetNames[index]; }
    juce::String pathAt (int index) const { return presetPaths[index]; }
    int size() const { return presetPaths.size(); }

    // The index of the entry with this path, or -1.
    int indexOf (const juce::String& path) const;

    // Where the current preset sits: by its path when it has one, otherwise (a host state
    // names only the preset) the first of the user's presets with its name, then the factory
    // preset with its name; -1 when none.
    int indexOfCurrent (const juce::String& path, const juce::String& name) const;

    bool isFactory (int index) const { return index >= 0 && index < firstUserIndex(); }
    static int firstUserIndex();

    // The names of the presets found in the folder, without the factory bank's.
    juce::StringArray userPresetNames() const;

    juce::String presetFolder;
    juce::StringArray presetPaths;
    juce::StringArray presetNames;

private:
    void addEntry (PresetNode& parent, const juce::String& name, const juce::String& path);
    void addFolder (PresetNode& parent, const juce::String& folder, PresetFolderScan& scan);

    PresetNode root;
};

// Where the preset buttons go, given the current index c (-1 when the current preset is not
// listed) and the number of entries n. A negative result means the selection stays.
namespace PresetIndex
{
// Backward wraps to the last entry; also used to pick the entry after a deletion.
int stepBackward (int c, int n) noexcept;
// Forward wraps to the first entry.
int stepForward (int c, int n) noexcept;
} // namespace PresetIndex
