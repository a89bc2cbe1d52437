#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// Reads and answers what is open on screen: popup menus and message boxes are modal
// components, and a menu's entries are read and pressed as assistive technology does.
namespace OpenMenus
{
inline juce::Component* topModal()
{
    auto& modal = *juce::ModalComponentManager::getInstance();
    return modal.getNumModalComponents() > 0 ? modal.getModalComponent (0) : nullptr;
}

// The open menu's entries, in order.
inline std::vector<juce::AccessibilityHandler*> entries (juce::Component& menu)
{
    std::vector<juce::AccessibilityHandler*> found;
    std::function<void (juce::Component&)> walk = [&] (juce::Component& c)
    {
        for (auto* child : c.getChildren())
        {
            if (auto* handler = child->getAccessibilityHandler(); handler != nullptr && handler->getTitle().isNotEmpty())
                found.push_back (handler);

            walk (*child);
        }
    };
    walk (menu);
    return found;
}

inline juce::String texts (juce::Component& menu)
{
    juce::StringArray result;

    for (auto* entry : entries (menu))
        result.add (entry->getTitle());

    return result.joinIntoString ("|");
}

// Chooses an entry as a screen reader would press it.
inline bool press (juce::Component& menu, const juce::String& text)
{
    for (auto* entry : entries (menu))
        if (entry->getTitle() == text)
            return entry->getActions().invoke (juce::AccessibilityActionType::press);

    return false;
}
} // namespace OpenMenus
