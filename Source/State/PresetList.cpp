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
    read (nullptr, {});
}

void PresetList::fillMenu (juce::PopupMenu& menu, const juce::String& currentPath) { read (&menu, currentPath); }

void PresetList::read (juce::PopupMenu* menu, const juce::String& currentPath)
{
    presetNames.clear();
    presetPaths.clear();

    juce::PopupMenu bankMenu;
    juce::PopupMenu circuitMenu;
    auto circuit = -1;

    auto closeCircuitMenu = [&]
    {
        if (circuit >= 0)
            bankMenu.addSubMenu (CircuitModel::typeName (circuit), circuitMenu, true);

        circuitMenu = {};
    };

    for (const auto& preset : FactoryPresets::bank())
    {
        if (preset.circuit != circuit)
        {
            closeCircuitMenu();
            circuit = preset.circuit;
        }

        addEntry (menu != nullptr ? &circuitMenu : nullptr, preset.name, FactoryPresets::pathFor (preset), currentPath);
    }

    closeCircuitMenu();

    if (menu != nullptr)
    {
        menu->addSubMenu (FactoryPresets::bankName, bankMenu, true, std::unique_ptr<juce::Drawable>(), FactoryPresets::isFactoryPath (currentPath));
        menu->addSeparator();
    }

    PresetFolderScan scan;
    addFolder (menu, presetFolder, normalised (currentPath), scan);
}

void PresetList::addEntry (juce::PopupMenu* menu, const juce::String& name, const juce::String& path, const juce::String& currentPath)
{
    const auto index = presetPaths.size();

    if (menu != nullptr)
        menu->addItem (index + 1, name, true, currentPath.isNotEmpty() && path == currentPath);

    presetNames.add (name);
    presetPaths.add (path);
}

void PresetList::addFolder (juce::PopupMenu* menu, const juce::String& folder, const juce::String& currentPath, PresetFolderScan& scan)
{
    for (const auto& entry : scan.enter (folder))
    {
        if (entry.isFolder)
        {
            juce::PopupMenu subMenu;
            addFolder (menu != nullptr ? &subMenu : nullptr, entry.path, currentPath, scan);

            if (menu != nullptr)
                menu->addSubMenu (entry.name, subMenu, true);
        }
        else
        {
            addEntry (menu, entry.name, normalised (entry.path), currentPath);
        }
    }

    scan.leave();
}

int PresetList::indexOf (const juce::String& path) const { return path.isEmpty() ? -1 : presetPaths.indexOf (normalised (path)); }

int PresetList::indexOfCurrent (const juce::String& path, const juce::String& name) const
{
    if (path.isNotEmpty())
        return indexOf (path);

    if (name.isEmpty())
        return -1;

    for (auto i = firstUserIndex(); i < size(); ++i)
        if (presetNames[i] == name)
            return i;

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
