/*
 * Copies the settings into rows and switches once, at construction, and back again only in save().
 * Until then edits live in the controls alone, so cancel() has nothing to undo in the settings
 * object. Both ways out end in hideWindow().
 */
#include "SettingsGUI.h"

#include "GUI/Controls/OwnedDialogs.h"

#include "VK_SettingsDocumentWindow.h"

namespace quorvance
{
SettingsGUI::SettingsGUI (PluginSettings& settingsToEdit) : settings (&settingsToEdit)
{
    // The size comes first because the labels and the size switch below are placed from
    // getWidth(), which is 0 until then.
    setSize (400, 300);

    const auto setUpLabel = [this] (juce::Label& label, const juce::String& text, juce::Font font, int y)
    {
        label.setText (text, juce::dontSendNotification);
        label.setFont (font);
        label.setJustificationType (juce::Justification::centred);
        label.setColour (juce::Label::textColourId, juce::Colours::white);
        label.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
        label.setColour (juce::Label::textWhenEditingColourId, juce::Colours::black);
        label.setBounds (0, y, getWidth(), 15);
        addAndMakeVisible (label);
    };

    setUpLabel (heading, "PATHS", juce::Font (12.0f, juce::Font::bold), 10);
    setUpLabel (note, "(Please restart the plugin after saving)", juce::Font (10.0f, juce::Font::italic), 25);
    note.setName ("noteLabel");

    // The row and path are references, so the loop's copies of a Row still act on the panel's own
    // controls and read the settings' own strings.
    struct Row
    {
        pathSetting& row;
        const char* caption;
        const juce::String& path;
        int y;
    };

    // Each row is 30 high and starts 30 below the last, so the fourth ends at 140 + 30 = 170,
    // above the first switch at 190.
    for (auto r : { Row { settingsRow, "Settings:", settings->settingsPath, 50 }, Row { presetsRow, "Presets:", settings->presetsPath, 80 },
                    Row { samplesRow, "Samples:", settings->samplesPath, 110 }, Row { irRow, "IR:", settings->irFilesPath, 140 } })
    {
        r.row.setCaption (r.caption);
        r.row.setPath (r.path);
        r.row.setBounds (0, r.y, 400, 30);
        addAndMakeVisible (r.row);
    }

    legacySwitch.setToggleState (settings->usingLegacyParameters, juce::dontSendNotification);
    newsfeedSwitch.setToggleState (settings->newsfeedDisabled, juce::dontSendNotification);
    sizeSwitch.setToggleState (settings->guiSizeSaved, juce::dontSendNotification);
    legacySwitch.setBounds (10, 190, 200, 20);
    newsfeedSwitch.setBounds (10, 220, 200, 20);
    sizeSwitch.setBounds (getWidth() / 2, 220, 150, 20);

    saveButton.setName ("saveButton");
    cancelButton.setName ("cancelButton");
    saveButton.setBounds (110, 260, 80, 24);
    // Save is 80 wide, so an offset of 90 leaves a gap of 10 and puts Cancel at 200.
    cancelButton.setBounds (saveButton.getX() + 90, 260, 80, 24);

    // The element type is spelled out because pointers to ToggleButton and TextButton would not
    // deduce to one list type.
    for (auto* b : std::initializer_list<juce::Button*> { &legacySwitch, &newsfeedSwitch, &sizeSwitch, &saveButton, &cancelButton })
        addAndMakeVisible (b);

    // Only these two buttons are listened to; the switches are simply read in save().
    saveButton.addListener (this);
    cancelButton.addListener (this);
}

void SettingsGUI::paint (juce::Graphics& g) { g.fillAll (juce::Colour (0xff393a3c)); }

void SettingsGUI::buttonClicked (juce::Button* button)
{
    if (button == &saveButton)
        save();
    else if (button == &cancelButton)
        cancel();
}

void SettingsGUI::save()
{
    settings->settingsPath = settingsRow.storedPath;
    settings->presetsPath = presetsRow.storedPath;
    settings->samplesPath = samplesRow.storedPath;
    settings->irFilesPath = irRow.storedPath;
    settings->newsfeedDisabled = newsfeedSwitch.getToggleState();
    settings->usingLegacyParameters = legacySwitch.getToggleState();
    settings->guiSizeSaved = sizeSwitch.getToggleState();
    // The object must hold every new value before this call, or the old ones would be saved. The
    // window is hidden next, before the restart message is shown.
    settings->saveSettings();
    hideWindow();
    OwnedDialogs::show (*this, juce::MessageBoxIconType::NoIcon, "Tarnwick", "Please, restart your DAW to apply the new saved settings.", false);
}

void SettingsGUI::cancel() { hideWindow(); }

void SettingsGUI::hideWindow()
{
    // The window is hidden, not deleted, so the panel and its controls live on. In a parent of
    // another kind the search gives null and nothing happens.
    if (auto* window = findParentComponentOfClass<VK_SettingsDocumentWindow>())
        window->setVisible (false);
}
} // namespace quorvance
