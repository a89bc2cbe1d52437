#pragma once

#include "GUI/Controls/PluginLookAndFeel.h"
#include "TarnwickAudioProcessor.h"
#include "UserInput.h"

#include <gtest/gtest.h>

// A plug-in window stand-in with the editor's look and feel, a processor for real parameters,
// and a user to drive it. Controls under test are added to `window`.
class ControlsFixture : public ::testing::Test
{
protected:
    ControlsFixture()
    {
        window.setLookAndFeel (&lookAndFeel);
        window.setSize (700, 500);
    }

    ~ControlsFixture() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        runMessageLoopFor (20);
        window.removeFromDesktop();
        window.setLookAndFeel (nullptr);
    }

    // Writes what a component draws to build/artefacts/controls/NAME.png and returns it.
    static juce::Image snapshot (juce::Component& component, const juce::String& name)
    {
        auto image = component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
        auto file = juce::File (TARNWICK_ARTEFACTS_DIR).getChildFile ("controls").getChildFile (name + ".png");
        file.getParentDirectory().createDirectory();
        file.deleteFile();
        juce::FileOutputStream stream (file);
        juce::PNGImageFormat().writeImageToStream (image, stream);
        return image;
    }

    // The open popup menu, if any: async menus are modal components.
    static juce::Component* openMenu()
    {
        auto& modal = *juce::ModalComponentManager::getInstance();
        return modal.getNumModalComponents() > 0 ? modal.getModalComponent (0) : nullptr;
    }

    // The open menu's items as assistive technology sees them, in order.
    static std::vector<juce::AccessibilityHandler*> menuItems (juce::Component& menu)
    {
        std::vector<juce::AccessibilityHandler*> items;
        std::function<void (juce::Component&)> walk = [&] (juce::Component& c) {
            for (auto* child : c.getChildren())
            {
                if (auto* handler = child->getAccessibilityHandler(); handler != nullptr && handler->getTitle().isNotEmpty())
                    items.push_back (handler);

                walk (*child);
            }
        };
        walk (menu);
        return items;
    }

    static juce::StringArray menuItemTexts (juce::Component& menu)
    {
        juce::StringArray texts;

        for (auto* item : menuItems (menu))
            texts.add (item->getTitle());

        return texts;
    }

    // Chooses an item of the open menu as a screen reader would press it.
    static bool pressMenuItem (juce::Component& menu, const juce::String& text)
    {
        for (auto* item : menuItems (menu))
            if (item->getTitle() == text)
                return item->getActions().invoke (juce::AccessibilityActionType::press);

        return false;
    }

    // A dark surface like the pedal's background, so snapshots read as they would in the editor.
    struct Backdrop : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff2e2a26)); }
    };

    TarnwickAudioProcessor processor;
    pluginLookAndFeel lookAndFeel;
    Backdrop window;
};
