/*
 * Builds the menu's tree and the two parallel lists in one pass, so an entry's index is its
 * position at the moment it is added. The factory bank goes in first, which lets a plain count
 * tell factory entries from the user's. Lookups then use the lists alone, and the step functions
 * are arithmetic on an index and a count.
 */
#include "PresetList.h"

#include "DSP/CircuitModel.h"
#include "FactoryPresets.h"
#include "PresetFolderScan.h"

namespace
{
// Paths compared as the file system names them: "a/b/" and "a/b" are one folder.
juce::String normalised (const juce::String& path) { return juce::File::isAbsolutePath (path) ? juce::File (path).getFullPathName() : path; }
} // namespace

void PresetList::refresh (const juce::String& folder)
{
    presetFolder = folder;
    presetNames.clear();
    presetPaths.clear();
    root = {};

    PresetNode bank { FactoryPresets::bankName, -1, {} };

    for (const auto& preset : FactoryPresets::bank())
    {
        const juce::String circuitName = CircuitModel::typeName (preset.circuit);

        // Only the last folder is compared, so presets of one circuit must stand together in the
        // bank; otherwise that circuit would get a second folder.
        if (bank.children.empty() || bank.children.back().name != circuitName)
            bank.children.push_back ({ circuitName, -1, {} });

        addEntry (bank.children.back(), preset.name, FactoryPresets::pathFor (preset));
    }

    root.children.push_back (std::move (bank));

    PresetFolderScan scan;
    addFolder (root, presetFolder, scan);
}

void PresetList::addEntry (PresetNode& parent, const juce::String& name, const juce::String& path)
{
    // The index is the list size before the path is added: with 40 entries listed, the next one
    // gets 40.
    parent.children.push_back ({ name, presetPaths.size(), {} });
    presetNames.add (name);
    presetPaths.add (path);
}

void PresetList::addFolder (PresetNode& parent, const juce::String& folder, PresetFolderScan& scan)
{
    for (const auto& entry : scan.enter (folder))
    {
        if (entry.isFolder)
        {
            PresetNode subFolder { entry.name, -1, {} };
            addFolder (subFolder, entry.path, scan);
            parent.children.push_back (std::move (subFolder));
        }
        else
        {
            addEntry (parent, entry.name, normalised (entry.path));
        }
    }

    scan.leave();
}

int PresetList::indexOf (const juce::String& path) const { return path.isEmpty() ? -1 : presetPaths.indexOf (normalised (path)); }

int PresetList::indexOfCurrent (const juce::String& path, const juce::String& name) const
{
    // A path that is not listed gives -1, with no second try by name.
    if (path.isNotEmpty())
        return indexOf (path);

    if (name.isEmpty())
        return -1;

    for (auto i = firstUserIndex(); i < size(); ++i)
        if (presetNames[i] == name)
            return i;

    // No user entry matched, so a hit here can only be a factory one; -1 also fails isFactory.
    const auto factory = presetNames.indexOf (name);
    return isFactory (factory) ? factory : -1;
}

int PresetList::firstUserIndex() { return (int) FactoryPresets::bank().size(); }

juce::StringArray PresetList::userPresetNames() const
{
    juce::StringArray names;

    for (auto i = firstUserIndex(); i < size(); ++i)
        names.add (presetNames[i]);

    return names;
}

namespace PresetIndex
{
int stepBackward (int c, int n) noexcept
{
    // With n = 5, 0 gives 4, 5 gives 4 and 6 gives 0; an empty list with c = 0 gives -1.
    if (c > n)
        return 0;

    return c < 1 ? n - 1 : c - 1;
}

int stepForward (int c, int n) noexcept
{
    if (c + 1 >= n)
        return 0;

    return c < -1 ? n - 1 : c + 1;
}
} // namespace PresetIndex
