/*
 * Opens the box's list as an asynchronous menu and steps the selection with the wheel. Both ways
 * end in setSelectedId with an asynchronous notification, so listeners hear of the change after
 * the call returns.
 */
#include "VK_ComboBox.h"

namespace quorvance
{
void VK_ComboBox::showPopup()
{
    if (beforePopup != nullptr)
        beforePopup();

    auto* menu = getRootMenu();
    menu->setLookAndFeel (&getLookAndFeel());

    // A box without items opens no list.
    if (menu->getNumItems() == 0)
    {
        // Clears the box's active state, without which it would still count as open.
        hidePopup();
        return;
    }

    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (popupTarget != nullptr ? popupTarget : this)
                             .withMinimumWidth (getWidth())
                             .withMaximumNumColumns (maxColumns)
                             .withStandardItemHeight (itemHeight)
                             .withPreferredPopupDirection (popupUpwards ? juce::PopupMenu::Options::PopupDirection::upwards
                                                                        : juce::PopupMenu::Options::PopupDirection::downwards);

    menu->showMenuAsync (options,
                         [safeThis = juce::Component::SafePointer<VK_ComboBox> (this)] (int result)
                         {
                             // The box may be deleted while its menu is open.
                             if (safeThis == nullptr)
                                 return;

                             if (safeThis->isPopupActive())
                                 safeThis->hidePopup();

                             // Zero means the menu was dismissed without a choice.
                             if (result != 0)
                                 safeThis->setSelectedId (result, juce::sendNotificationAsync);
                         });
}

void VK_ComboBox::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    // A host may deliver one wheel event twice; only the first moves the selection.
    if (event.eventTime == lastWheelTime)
        return;

    lastWheelTime = event.eventTime;

    int numItems = 0;

    // Submenus are counted too; entries with ID 0 cannot be selected.
    for (juce::PopupMenu::MenuItemIterator it (*getRootMenu(), true); it.next();)
        if (it.getItem().itemID != 0)
            ++numItems;

    auto id = getSelectedId() + (wheel.deltaY >= 0.0f ? 1 : -1);

    // The item count serves as the highest ID, so IDs must run from 1 without gaps. With five
    // items, 5 steps up to 1 and 1 steps down to 5.
    if (id <= 0)
        id = numItems;
    else if (id > numItems)
        id = 1;

    setSelectedId (id, juce::sendNotificationAsync);
}
} // namespace quorvance
