/*
 * Builds the lock menu when asked and turns the chosen item into flags on the parameter.
 */
#include "VK_ControlContextualMenu.h"

namespace quorvance
{
VK_ControlContextualMenu::VK_ControlContextualMenu (VK_FloatParameterBase& parameterToLock) :
    juce::Component ("contextMenu"), parameter (&parameterToLock)
{
}

void VK_ControlContextualMenu::showMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());
    menu.addSectionHeader ("Parameter: " + parameter->getName (255));
    menu.addSeparator();
    menu.addItem (lockItem, "Lock parameter", true, parameter->isLocked.load());
    menu.addItem (unlockAllItem, "Unlock All", true, false);

    auto* control = getParentComponent();
    const auto options = juce::PopupMenu::Options().withParentComponent (control).withTargetComponent (control);

    // This call returns while the menu is still open. The component may be deleted before the
    // answer comes; the SafePointer is then null and the answer is dropped.
    menu.showMenuAsync (options,
                        [safeThis = juce::Component::SafePointer<VK_ControlContextualMenu> (this)] (int result)
                        {
                            if (safeThis != nullptr)
                                safeThis->handleMenuResult (result);
                        });
}

void VK_ControlContextualMenu::handleMenuResult (int result)
{
    // Dismissing the menu gives 0, which matches neither item and changes nothing. Unlock All only
    // raises a request flag; no lock is cleared here.
    if (result == lockItem)
        parameter->isLocked = !parameter->isLocked.load();
    else if (result == unlockAllItem)
        parameter->unlockAllRequested = true;
}
} // namespace quorvance
