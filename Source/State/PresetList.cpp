#include "PresetList.h"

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
    if (folder.isEmpty())
        return;

    auto entries = juce::File (folder).findChildFiles (juce::File::findFilesAndDirectories, false, "*");
    juce::File::NaturalFileComparator comparator (false);
    entries.sort (comparator);

    for (const auto& entry : entries)
    {
        if (entry.isDirectory())
        {
            juce::PopupMenu subMenu;
            addFolderToMenu (subMenu, entry.getFullPathName(), currentIndex);
            menu.addSubMenu (entry.getFileName(), subMenu, true);
        }
        else if (entry.hasFileExtension ("qvp"))
        {
            const auto name = entry.getFileNameWithoutExtension();
            menu.addItem (nextItemNumber + 1, name, true, nextItemNumber == currentIndex);

            if (nextItemNumber < presetNames.size())
            {
                presetNames.set (nextItemNumber, name);
                presetPaths.set (nextItemNumber, entry.getFullPathName());
            }
            else
            {
                presetNames.add (name);
                presetPaths.add (entry.getFullPathName());
            }

            ++nextItemNumber;
        }
    }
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
