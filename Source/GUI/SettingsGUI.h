#pragma once

#include "State/PluginSettings.h"
#include "pathSetting.h"

namespace quorvance
{
// The settings panel: the four folders, three switches, Save and Cancel. Save writes the
// settings file at once and says that the new values apply after a restart.
class SettingsGUI : public juce::Component, private juce::Button::Listener
{
public:
    explicit SettingsGUI (PluginSettings& settingsToEdit);

    void paint (juce::Graphics&) override;

    void save();
    void cancel();

    juce::Label heading, note;
    pathSetting settingsRow, presetsRow, samplesRow, irRow;
    juce::ToggleButton legacySwitch { "Use Legacy Parameters" }, newsfeedSwitch { "Disable Newsfeed" }, sizeSwitch { "Save GUI Size" };
    juce::TextButton saveButton { "Save" }, cancelButton { "Cancel" };

private:
    void buttonClicked (juce::Button*) override;
    void hideWindow();

    PluginSettings* settings;
};
} // namespace quorvance
