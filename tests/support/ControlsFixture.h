#pragma once

#include "GUI/Controls/PluginLookAndFeel.h"
#include "OpenMenus.h"
#include "Snapshots.h"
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
        runPendingMessages();
        window.removeFromDesktop();
        window.setLookAndFeel (nullptr);
    }

    static juce::Image snapshot (juce::Component& component, const juce::String& name) { return writeSnapshot (component, "controls", name); }

    // A dark surface like the pedal's background, so snapshots read as they would in the editor.
    struct Backdrop : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff2e2a26)); }
    };

    TarnwickAudioProcessor processor;
    pluginLookAndFeel lookAndFeel;
    Backdrop window;
};
