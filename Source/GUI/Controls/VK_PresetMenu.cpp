/*
 * Shows the current preset as text and turns the preset tree into a popup whose item IDs carry
 * list indices. showPopup() rereads the folder, builds the menu and returns; the answer arrives
 * later in handlePopupResult(), which passes an index to the owner or opens the folder. The name,
 * path and modified flag are kept between calls, so the text can be rebuilt when only the marker
 * changes.
 */
#include "VK_PresetMenu.h"

#include "State/FactoryPresets.h"

namespace quorvance
{
namespace
{
using Nodes = std::vector<PresetNode>;

void addNodes (juce::PopupMenu& menu, Nodes::const_iterator begin, Nodes::const_iterator end, int currentIndex)
{
    for (auto node = begin; node != end; ++node)
    {
        if (node->isFolder())
        {
            juce::PopupMenu subMenu;
            addNodes (subMenu, node->children.begin(), node->children.end(), currentIndex);
            menu.addSubMenu (node->name, subMenu, true);
        }
        else
        {
            // JUCE keeps ID 0 for a menu dismissed without a choice, so indices are shifted by
            // one: entry 0 gets ID 1, and handlePopupResult() takes the one off again.
            menu.addItem (node->index + 1, node->name, true, node->index == currentIndex);
        }
    }
}
} // namespace

void fillPresetMenu (juce::PopupMenu& menu, const PresetList& list, const juce::String& currentPath)
{
    const auto& nodes = list.tree().children;

    // front() and begin() + 1 below need at least one node.
    if (nodes.empty())
        return;

    // The list finds the entry as the file system names its path ("a/b/" and "a/b" are one).
    const auto current = list.indexOf (currentPath);

    const auto& bank = nodes.front();
    juce::PopupMenu bankMenu;
    addNodes (bankMenu, bank.children.begin(), bank.children.end(), current);
    menu.addSubMenu (bank.name, bankMenu, true, std::unique_ptr<juce::Drawable>(), FactoryPresets::isFactoryPath (currentPath));
    menu.addSeparator();

    addNodes (menu, nodes.begin() + 1, nodes.end(), current);
}

VK_PresetMenu::VK_PresetMenu() : juce::ComboBox ("presetMenu") {}

void VK_PresetMenu::refreshPresetList (const juce::String& folder) { list.refresh (folder); }

void VK_PresetMenu::showPreset (const juce::String& name, const juce::String& path, bool isModified)
{
    currentName = name;
    currentPath = path;
    modified = isModified;

    // An empty or relative path becomes an empty File, which never gets the outside note. With all
    // parts present the text reads "Lead (outside the presets folder)*".
    const juce::File file (juce::File::isAbsolutePath (path) ? path : juce::String());
    const auto outside = file != juce::File() && !file.isAChildOf (juce::File (list.presetFolder));

    setText ((name.isNotEmpty() ? name : juce::String ("Default")) + (outside ? outsideNote : "") + (isModified ? "*" : ""),
             juce::dontSendNotification);
}

void VK_PresetMenu::setModified (bool isModified) { showPreset (currentName, currentPath, isModified); }

void VK_PresetMenu::showPopup()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());

    // The folder may have changed since the menu was last read.
    const auto ticked = currentPath.isNotEmpty() ? currentPath : list.pathAt (currentIndex());
    // The path to tick is fetched before this refresh, because the index it may come from belongs
    // to the list as it stood.
    list.refresh (list.presetFolder);
    fillPresetMenu (menu, list, ticked);
    menu.addSeparator();
    menu.addItem (openFolderItem, "Open presets folder", true, false);

    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (targetComponent != nullptr ? targetComponent : this)
                             .withMinimumWidth (getWidth())
                             .withMaximumNumColumns (maximumColumns)
                             .withStandardItemHeight (40)
                             .withPreferredPopupDirection (popupUpwards ? juce::PopupMenu::Options::PopupDirection::upwards
                                                                        : juce::PopupMenu::Options::PopupDirection::downwards);

    menu.showMenuAsync (options,
                        [safeThis = juce::Component::SafePointer<VK_PresetMenu> (this)] (int result)
                        {
                            if (safeThis != nullptr)
                                safeThis->handlePopupResult (result);
                        });
}

void VK_PresetMenu::handlePopupResult (int result)
{
    // ComboBox counts its popup as active until hidePopup() is called and opens no other
    // meanwhile, so this runs for every answer, a dismissal included.
    if (isPopupActive())
        hidePopup();

    // Entries answer with 1 or more and the folder item with -1; a dismissal, 0, passes both
    // branches.
    if (result > 0)
    {
        if (onEntryChosen != nullptr)
            onEntryChosen (result - 1);
    }
    else if (result == openFolderItem)
    {
        // The folder is made when it is first needed; only an existing folder is handed to the
        // file browser.
        const juce::File folder (list.presetFolder);

        // The absolute-path test comes first, so an empty or relative setting creates no folder.
        // createDirectory() also succeeds when the folder is already there.
        if (juce::File::isAbsolutePath (list.presetFolder) && folder.createDirectory() && folder.isDirectory())
            openFolder (folder);
    }
}
} // namespace quorvance
