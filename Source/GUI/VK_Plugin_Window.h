#pragma once

#include "Controls/VK_PresetMenu.h"
#include "GUI/Controls/FilmStripKnob.h"
#include "GUI/Controls/PluginLookAndFeel.h"
#include "GUI/Controls/VK_Animation.h"
#include "GUI/Controls/VK_ColorKnob.h"
#include "GUI/Controls/VK_ComboBox.h"
#include "GUI/Controls/VK_CompareSwitch.h"
#include "GUI/Controls/VK_ImageButton.h"
#include "GUI/Controls/VK_ResizableLabel.h"
#include "GUI/Controls/VK_ScaledImage.h"
#include "GUI/Controls/VK_TextButton.h"
#include "SettingsGUI.h"
#include "State/EditSession.h"
#include "State/PresetLibrary.h"
#include "VK_NewAboutComponent.h"
#include "VK_NewsFeedComponent.h"
#include "VK_SettingsDocumentWindow.h"
#include "foleys/LevelMeter.h"
#include "foleys/LevelMeterLookAndFeel.h"

class TarnwickAudioProcessor;

// The pedal face: always 1400 x 1080 in its own coordinates, shown scaled by the editor. It
// owns every control, places it, and is the one place that wires controls to parameters: it
// turns gestures into parameter changes and commands, and every 50 ms pulls the processor's
// state back into the controls.
class VK_Plugin_Window : public juce::Component, public juce::Slider::Listener, public juce::ComboBox::Listener, public juce::Button::Listener
{
public:
    explicit VK_Plugin_Window (TarnwickAudioProcessor&);
    ~VK_Plugin_Window() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void buttonClicked (juce::Button*) override;
    // Ctrl+Z undoes; Ctrl+Shift+Z and Ctrl+Y redo.
    bool keyPressed (const juce::KeyPress&) override;

    void periodicUpdate();
    void syncPresetMenu();
    // Selects the circuit type MODS holds in the circuit menu, if MODS changed since last time.
    void showCircuitType();

    // Logo menu item IDs.
    enum LogoItem
    {
        websiteItem = 1,
        manualItem = 2,
        aboutItem = 4,
        settingsItem = 5,
        youTubeItem = 100,
        facebookPageItem = 101,
        userGroupItem = 102,
        userAreaItem = 103,
        smallSizeItem = 203,
        defaultSizeItem = 204,
        bigSizeItem = 205
    };

    // The web address behind a logo menu link, or empty for other items.
    static juce::String logoLinkFor (int itemId);

    // The meters over the artwork: transparent ground, outlines, scale and text; a green to
    // yellow to red bar.
    static void colourMeters (foleys::LevelMeterLookAndFeel&);

    static constexpr juce::uint32 themeLightColour = 0xfff0e9de, themeDarkColour = 0xff3f3f3f, knobRingColour = 0xccaba69e;

    // The preset commands behind the buttons and the menu; the dialogs they open answer
    // asynchronously, and every failure is said in a message box.
    void loadPresetAt (int index);
    void stepPreset (bool forward);
    void askForPresetFileToSave();
    // Where the save dialog starts: the folder last saved to if it still exists, otherwise the
    // presets folder (made if missing), with the current preset's name or "New Preset".
    juce::File presetFileToOffer() const;
    void saveChosenPreset (const juce::File& file);
    void askToDeletePreset();
    void deleteConfirmedPreset (const juce::File& file);
    void randomisePreset();
    void askToResetPreset();
    void resetConfirmedPreset();
    void showSettings();

    // Undo and redo of the editor's edits, and the A | B slots (see EditSession).
    void undoEdit();
    void redoEdit();
    void showSlot (int slot);
    void copySlot();
    // Brings the undo and redo buttons, the switch and the preset menu up to date after a
    // change of the edit session.
    void showEditSession();

    // Ticks the Size entry that the editor's size is, if any.
    void tickCurrentSize();

    // Shows the processor's current preset in the menu, with its marker, and dims Delete when
    // no user preset file is current.
    void showCurrentPreset();

    // Says what failed in a message box with one OK button, shown asynchronously, and keeps it
    // in lastProblem.
    void tell (const juce::String& title, const juce::String& message);
    juce::String lastProblem;

    TarnwickAudioProcessor* processor;
    // The circuit type the menu last took from MODS: the menu follows MODS's changes only, so
    // that a choice in the menu waiting for its notification is not put back meanwhile.
    int shownCircuitType = -1;
    juce::Image backgroundImage, pedalImage;
    quorvance::VK_ScaledImage pedalView;
    pluginLookAndFeel lookAndFeel;
    quorvance::VK_NewAboutComponent aboutBox;
    std::unique_ptr<quorvance::SettingsGUI> settingsPanel;
    std::unique_ptr<quorvance::VK_SettingsDocumentWindow> settingsWindow;
    std::unique_ptr<juce::Drawable> logo;
    quorvance::VK_ComboBox logoMenu { "logoMenu" };
    std::unique_ptr<VK_TextButton> prevButton, nextButton, saveButton, delButton, randButton, resetButton, hqButton;
    std::unique_ptr<VK_TextButton> undoButton, redoButton, copyButton;
    std::unique_ptr<quorvance::VK_CompareSwitch> compareSwitch;
    quorvance::VK_PresetMenu presetMenu;
    juce::Label versionLabel { "pluginVersion" };
    std::unique_ptr<quorvance::FilmStripKnob> toneKnob, driveKnob, levelKnob;
    std::unique_ptr<VK_Animation> ledAnimation;
    std::unique_ptr<quorvance::VK_ImageButton> footswitch;
    VK_ResizableLabel inLabel { {}, "IN" }, outLabel { {}, "OUT" }, mixLabel { {}, "MIX" }, gateLabel { {}, "GATE" }, typeLabel { {}, "TYPE" };
    std::unique_ptr<quorvance::VK_ColorKnob> inputKnob, outputKnob, mixKnob, gateKnob;
    quorvance::VK_ComboBox circuitMenu { "circuitMenu" };
    juce::Array<quorvance::FilmStripKnob*> knobControls;
    juce::Array<VK_Animation*> animationControls;
    juce::Array<quorvance::VK_ImageButton*> imageButtonControls;
    juce::Array<VK_FloatParameterBase*> parameterList;
    foleys::LevelMeterLookAndFeel meterLookAndFeel;
    foleys::LevelMeter inputMeterView { foleys::LevelMeter::Minimal }, outputMeterView { foleys::LevelMeter::Minimal };
    std::unique_ptr<quorvance::VK_NewsFeedComponent> newsIcon;
    bool newsDelivered = false, newsMarked = false;
    juce::String shownPresetName;
    int presetRestoresSeen = 0;
    juce::Random randomGenerator;

private:
    // The parts of the face, built in this order by the constructor.
    void setUpLookAndFeel();
    void setUpLogoMenu();
    void setUpPresetRow();
    void setUpPedal();
    void setUpBottomRow();
    void setUpMeters();
    void setUpButtonActions();
    // The common set-up of the three menus: added, listened to, not editable, light text, the
    // given parts transparent.
    void setUpMenu (juce::ComboBox& box, std::initializer_list<juce::ComboBox::ColourIds> transparentParts);

    // What each button of the face does when clicked.
    std::vector<std::pair<juce::Button*, std::function<void()>>> buttonActions;

    // Every knob of the window with its parameter, in the order the periodic update sets them.
    std::array<std::pair<juce::Slider*, VK_FloatParameterBase*>, 7> knobBindings() const;

    // The parameter a knob of this window is bound to, or null.
    VK_FloatParameterBase* parameterFor (juce::Slider*) const;
    quorvance::VK_ColorKnob* colorKnobFor (juce::Slider*) const;

    // The state before the knob gesture in progress, recorded as one step when it ends.
    EditSession::State gestureStart;
    bool gestureOpen = false;

    PresetLibrary presetLibrary;
    std::unique_ptr<juce::FileChooser> presetChooser;
};
