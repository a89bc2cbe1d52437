/*
 * Shows the current preset as the box's text and offers the preset list in a popup that runs
 * asynchronously. showPreset stores the name, path and marker, which setModified and showPopup use
 * again later. The popup's answer returns through handlePopupResult, which passes a chosen index
 * to the owner or opens the folder; the text changes only when showPreset runs again.
 */
#include "VK_PresetMenu.h"

#include "FactoryPresets.h"

namespace quorvance
{
VK_PresetMenu::VK_PresetMenu() : juce::ComboBox ("presetMenu") {}

void VK_PresetMenu::refreshPresetList (const juce::String& folder) { list.refresh (folder); }

void VK_PresetMenu::showPreset (const juce::String& name, const juce::String& path, bool isModified)
{
    currentName = name;
    currentPath = path;
    modified = isModified;

    // A path that is not absolute becomes an empty File, which gets no outside note.
    const juce::File file (juce::File::isAbsolutePath (path) ? path : juce::String());
    const auto outside = file != juce::File() && !file.isAChildOf (juce::File (list.presetFolder));

    // A modified "Lead" from elsewhere reads "Lead (outside the presets folder)*". The text is set
    // without notification, so listeners do not take it for a user's choice.
    setText ((name.isNotEmpty() ? name : juce::String ("Default")) + (outside ? outsideNote : "") + (isModified ? "*" : ""),
             juce::dontSendNotification);
}

void VK_PresetMenu::setModified (bool isModified) { showPreset (currentName, currentPath, isModified); }

void VK_PresetMenu::showPopup()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());

    // The folder may have changed since the menu was last read.
    list.fillMenu (menu, currentPath.isNotEmpty() ? currentPath : list.pathAt (currentIndex()));
    menu.addSeparator();
    menu.addItem (openFolderItem, "Open presets folder", true, false);

    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (targetComponent != nullptr ? targetComponent : this)
                             .withMinimumWidth (getWidth())
                             .withMaximumNumColumns (maximumColumns)
                             .withStandardItemHeight (40)
                             .withPreferredPopupDirection (popupUpwards ? juce::PopupMenu::Options::PopupDirection::upwards
                                                                        : juce::PopupMenu::Options::PopupDirection::downwards);

    // The call returns at once and the answer may come after this component is deleted, when the
    // safe pointer is null.
    menu.showMenuAsync (options,
                        [safeThis = juce::Component::SafePointer<VK_PresetMenu> (this)] (int result)
                        {
                            if (safeThis != nullptr)
                                safeThis->handlePopupResult (result);
                        });
}

void VK_PresetMenu::handlePopupResult (int result)
{
    // The combo box counts its popup as active until hidePopup runs, and would not open it again
    // on a click.
    if (isPopupActive())
        hidePopup();

    // Entry ids start at 1, so result 1 is index 0; a menu dismissed without a choice gives 0 and
    // matches neither branch.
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

        // The path test comes first, so an empty or relative folder setting creates nothing on
        // disk.
        if (juce::File::isAbsolutePath (list.presetFolder) && folder.createDirectory() && folder.isDirectory())
            openFolder (folder);
    }
}
} // namespace quorvance
