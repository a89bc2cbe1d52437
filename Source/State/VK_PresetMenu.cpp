#include "VK_PresetMenu.h"

namespace quorvance
{
VK_PresetMenu::VK_PresetMenu() : juce::ComboBox ("presetMenu") {}

void VK_PresetMenu::refreshPresetList (const juce::String& folder) { list.refresh (folder); }

void VK_PresetMenu::showEntry (int index) { setText (list.nameAt (index), juce::sendNotificationAsync); }

void VK_PresetMenu::setModified (bool isModified)
{
    modified = isModified;
    const auto name = list.nameAt (currentIndex);
    setText (isModified ? name + "*" : name, juce::sendNotificationAsync);
}

void VK_PresetMenu::showPopup()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());

    // The lists are overwritten from the start, not emptied: entries beyond the new count keep
    // their old values until the next refresh.
    list.nextItemNumber = 0;
    list.addFolderToMenu (menu, list.presetFolder, currentIndex);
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
    if (isPopupActive())
        hidePopup();

    if (result > 0)
    {
        currentIndex = result - 1;
        showEntry (currentIndex);
    }
    else if (result == openFolderItem)
    {
        // Only an existing folder is handed to the file browser.
        const juce::File folder (list.presetFolder);

        if (juce::File::isAbsolutePath (list.presetFolder) && folder.isDirectory())
            folder.startAsProcess();
    }
}
} // namespace quorvance
