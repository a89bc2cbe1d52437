#include "PresetList.h"

#include "PresetFolderScan.h"

void PresetList::refresh (const juce::String& folder)
{
    presetNames.clear();
    presetPaths.clear();
    presetFolder = folder;
    nextItemNumber = 0;

    juce::PopupMenu throwaway;
    addFolderToMenu (throwaway, folder, -1);
}

void PresetList::addFolderToMenu (juce::PopupMenu& menu, const juce::String& folder, int currentIndex)
{
    PresetFolderScan scan;
    addFolder (menu, folder, currentIndex, scan);
}

void PresetList::addFolder (juce::PopupMenu& menu, const juce::String& folder, int currentIndex, PresetFolderScan& scan)
{
    for (const auto& entry : scan.enter (folder))
    {
        if (entry.isFolder)
        {
            juce::PopupMenu subMenu;
            addFolder (subMenu, entry.path, currentIndex, scan);
            menu.addSubMenu (entry.name, subMenu, true);
        }
        else
        {
            menu.addItem (nextItemNumber + 1, entry.name, true, nextItemNumber == currentIndex);

            if (nextItemNumber < presetNames.size())
            {
                presetNames.set (nextItemNumber, entry.name);
                presetPaths.set (nextItemNumber, entry.path);
            }
            else
            {
                presetNames.add (entry.name);
                presetPaths.add (entry.path);
            }

            ++nextItemNumber;
        }
    }

    scan.leave();
}

namespace PresetIndex
{
int stepBackward (int c, int n) noexcept
{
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

int afterSave (const juce::StringArray& names, const juce::String& savedName) noexcept
{
    const auto index = names.indexOf (savedName);
    return index >= 0 ? index : 1;
}

Sync sync (float lastPresetIndex, const juce::String& currentPresetName, const juce::StringArray& names)
{
    const auto nothingLoaded = lastPresetIndex == 0.0f && currentPresetName.isEmpty();
    const auto shown = nothingLoaded ? juce::String ("00 - INIT") : currentPresetName;
    const auto index = names.indexOf (shown);
    return { shown, index >= 0 ? index : 1, !nothingLoaded };
}
} // namespace PresetIndex
