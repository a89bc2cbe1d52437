// The face's behaviour once built: control gestures become parameter changes and commands,
// the logo and circuit menus act, and the periodic update pulls the processor's state back
// into the controls.

#include "GUI/Controls/OwnedDialogs.h"
#include "Newsfeed/ScrambledText.h"
#include "PluginIdentity.h"
#include "State/FactoryPresets.h"
#include "State/FileNameBytes.h"
#include "TarnwickAudioProcessor.h"
#include "VK_Plugin_Window.h"
#include "WebLinks.h"

// The one table that ties knobs to parameters: parameterFor, showEditSession and periodicUpdate
// all read it, so a pair added here reaches all three. The size 7 must grow with it here and in
// the header; a pair too few would leave null pointers, which the loops over the table
// dereference.
std::array<std::pair<juce::Slider*, VK_FloatParameterBase*>, 7> VK_Plugin_Window::knobBindings() const
{
    return { { { toneKnob.get(), processor->toneParam },
               { driveKnob.get(), processor->distParam },
               { levelKnob.get(), processor->levelParam },
               { gateKnob.get(), processor->compParam },
               { inputKnob.get(), processor->inputGainParam },
               { outputKnob.get(), processor->outputGainParam },
               { mixKnob.get(), processor->mixParam } } };
}

// Finds the parameter by comparing addresses. Null means the slider is not in knobBindings, and
// the slider callbacks then send nothing to the host.
VK_FloatParameterBase* VK_Plugin_Window::parameterFor (juce::Slider* slider) const
{
    for (const auto& [knob, parameter] : knobBindings())
        if (knob == slider)
            return parameter;

    return nullptr;
}

// Covers only the four knobs whose captions can show a value; tone, drive and level give null, and
// the callers skip the value display for them.
quorvance::VK_ColorKnob* VK_Plugin_Window::colorKnobFor (juce::Slider* slider) const
{
    for (auto* knob : { inputKnob.get(), outputKnob.get(), mixKnob.get(), gateKnob.get() })
        if (knob == slider)
            return knob;

    return nullptr;
}

void VK_Plugin_Window::sliderValueChanged (juce::Slider* slider)
{
    if (auto* parameter = parameterFor (slider))
    {
        // The knob's value goes out unconverted, so the knobs must run on the same normalised 0 to
        // 1 scale as the parameters. periodicUpdate relies on the same scale in the other
        // direction.
        parameter->setValueNotifyingHost ((float) slider->getValue());

        if (auto* knob = colorKnobFor (slider))
            knob->showValueForAWhile();
    }
}

void VK_Plugin_Window::sliderDragStarted (juce::Slider* slider)
{
    // One knob gesture is one step of the history, whatever it moved in between.
    if (!gestureOpen)
    {
        // Taken before the drag moves the parameter, so that undo returns to the value from before
        // the turn. If a second knob is grabbed while a gesture is open, the earlier snapshot
        // stands.
        gestureStart = processor->edits.capture();
        gestureOpen = true;
    }

    if (auto* parameter = parameterFor (slider))
    {
        // Must be matched by the endChangeGesture in sliderDragEnded; hosts use the pair to tell
        // where an automation move starts and stops.
        parameter->beginChangeGesture();

        if (auto* knob = colorKnobFor (slider))
            knob->showValueForAWhile();
    }

    processor->settings->presetModified = true;
    presetMenu.setModified (true);
}

void VK_Plugin_Window::sliderDragEnded (juce::Slider* slider)
{
    if (auto* parameter = parameterFor (slider))
        parameter->endChangeGesture();

    // Reads and clears the flag in one step, so a gesture is recorded once. What is recorded is
    // the state from before the drag, not the present one.
    if (std::exchange (gestureOpen, false))
    {
        processor->edits.record (gestureStart);
        showEditSession();
    }
}

juce::String VK_Plugin_Window::logoLinkFor (int itemId)
{
    // The paths below bring their own leading slash, so the address must not end in one.
    const juce::String site (PluginIdentity::webAddress);

    switch (itemId)
    {
        case websiteItem:
            return site + "/";
        case manualItem:
            return site + "/manuals/Tarnwick-Manual.pdf";
        case youTubeItem:
            return "https://www.youtube.com/@quorvance";
        case facebookPageItem:
            return "https://www.facebook.com/quorvance";
        case userGroupItem:
            return site + "/discord";
        case userAreaItem:
            return site + "/user-area/";
        default:
            return {};
    }
}

// Serves both menus. The logo menu is used as a list of commands: an item acts and the selection
// is then cleared. The circuit menu holds a lasting choice and writes it to MODS as one undoable
// edit.
void VK_Plugin_Window::comboBoxChanged (juce::ComboBox* box)
{
    if (box == &logoMenu)
    {
        // Clearing the selection further down notifies again, so this runs a second time with ID
        // 0. That matches no branch, and the check for 0 at the end stops it from clearing again
        // without end.
        const auto id = logoMenu.getSelectedId();

        // Tried first: logoLinkFor gives an empty string for every item that is not a link, and
        // those fall through to the commands below.
        if (const auto link = logoLinkFor (id); link.isNotEmpty())
            WebLinks::open (link);
        else if (id == aboutItem)
            aboutBox.setVisible (true);
        else if (id == settingsItem)
            showSettings();
        else if (id == smallSizeItem || id == defaultSizeItem || id == bigSizeItem)
        {
            if (auto* editor = getParentComponent())
            {
                // The face is 1400 x 1080: 1050 x 810 is three quarters of it, and 466 x 360 is a
                // third with the width cut to whole pixels. tickCurrentSize compares against the
                // same numbers, so a size changed here must change there too or its entry loses
                // its tick.
                const auto size = id == smallSizeItem     ? juce::Point<int> (466, 360)
                                  : id == defaultSizeItem ? juce::Point<int> (EditorSize::defaultWidth, EditorSize::defaultHeight)
                                                          : juce::Point<int> (1050, 810);
                editor->setBounds (editor->getX(), editor->getY(), size.x, size.y);

                // The window holding the editor takes its new size from the window manager a
                // moment later, and the part it gains can stay blank until something covers
                // and uncovers it: paint the whole window again once it has settled.
                juce::Component::SafePointer<juce::Component> window (editor->getTopLevelComponent());
                // The callback holds only the SafePointer, which turns null if the window is
                // deleted within the 150 ms; nothing of the face itself is captured.
                juce::Timer::callAfterDelay (150,
                                             [window]
                                             {
                                                 if (window != nullptr)
                                                     window->repaint();
                                             });
            }
        }

        // Nothing stays selected, so the same item can be chosen again.
        if (id != 0)
            logoMenu.setSelectedId (0, juce::sendNotificationAsync);
    }
    else if (box == &circuitMenu)
    {
        auto& mods = *processor->modsParam;
        // Menu IDs are the circuit type plus one, because a ComboBox keeps 0 for "nothing
        // selected". Taking the one off gives the type, and the range turns it into the 0 to 1
        // value the host expects: on a linear range of 0 to 4, for instance, ID 3 is type 2 and
        // becomes 0.5.
        const auto value = juce::jlimit (0.0f, 1.0f, mods.range.convertTo0to1 ((float) (circuitMenu.getSelectedId() - 1)));
        // One edit, as the host records a knob turn.
        processor->edits.recordEdit (
            [&]
            {
                mods.beginChangeGesture();
                mods.setValueNotifyingHost (value);
                mods.endChangeGesture();
            });
        showEditSession();
    }
}

// Call this after the buttons are made: the table stores their addresses as they are now, and
// buttonClicked compares against those. A button created or replaced later would find no entry.
void VK_Plugin_Window::setUpButtonActions()
{
    // Sets a switch parameter as a complete host gesture and as one undo step, then refreshes the
    // face. The actions below capture this helper by copy, since the local one is gone once the
    // set-up returns.
    const auto toggle = [this] (VK_FloatParameterBase& parameter, float value)
    {
        processor->edits.recordEdit (
            [&]
            {
                parameter.beginChangeGesture();
                parameter.setValueNotifyingHost (value);
                parameter.endChangeGesture();
            });
        showEditSession();
    };

    // The two switches get their new value differently. The footswitch flips the parameter: 0
    // becomes 1, anything else becomes 0. The HQ action copies the button's own toggle state at
    // the time of the click. For the compare switch, 1 minus the shown slot swaps 0 and 1.
    buttonActions = {
        { prevButton.get(), [this] { stepPreset (false); } },
        { nextButton.get(), [this] { stepPreset (true); } },
        { saveButton.get(), [this] { askForPresetFileToSave(); } },
        { delButton.get(), [this] { askToDeletePreset(); } },
        { randButton.get(), [this] { randomisePreset(); } },
        { resetButton.get(), [this] { askToResetPreset(); } },
        { footswitch.get(), [this, toggle] { toggle (*processor->powerParam, processor->powerParam->getValue() == 0.0f ? 1.0f : 0.0f); } },
        { hqButton.get(), [this, toggle] { toggle (*processor->hqParam, hqButton->getToggleState() ? 1.0f : 0.0f); } },
        { undoButton.get(), [this] { undoEdit(); } },
        { redoButton.get(), [this] { redoEdit(); } },
        { compareSwitch.get(), [this] { showSlot (1 - processor->edits.shownSlot()); } },
        { copyButton.get(), [this] { copySlot(); } },
    };
}

// Runs the action of the first entry with this address and stops; a button without an entry does
// nothing.
void VK_Plugin_Window::buttonClicked (juce::Button* button)
{
    for (const auto& [source, action] : buttonActions)
        if (source == button)
            return action();
}

bool VK_Plugin_Window::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    // isCommandDown means Cmd on macOS and Ctrl elsewhere. Combinations with Alt are refused,
    // which also leaves alone the characters typed with AltGr on keyboards that report it as
    // Ctrl+Alt. Returning false lets the key travel on to other components.
    if (!mods.isCommandDown() || mods.isAltDown())
        return false;

    // Upper-cased so that the comparisons below hold whichever case the key code arrives in.
    const auto code = juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) key.getKeyCode());

    if (code == 'Z')
    {
        if (mods.isShiftDown())
            redoEdit();
        else
            undoEdit();

        // The key counts as used even when the history has nothing to undo or redo, so it is not
        // passed on.
        return true;
    }

    if (code == 'Y' && !mods.isShiftDown())
    {
        redoEdit();
        return true;
    }

    return false;
}

void VK_Plugin_Window::undoEdit()
{
    processor->edits.undo();
    showEditSession();
}

void VK_Plugin_Window::redoEdit()
{
    processor->edits.redo();
    showEditSession();
}

void VK_Plugin_Window::showSlot (int slot)
{
    processor->edits.show (slot);
    showEditSession();
}

void VK_Plugin_Window::copySlot()
{
    processor->edits.copyShownToOther();
    showEditSession();
}

// Called after each edit, undo, redo or slot change so that the face answers at once instead of at
// the next periodic update. The LED, the HQ button and the circuit menu are not touched here;
// periodicUpdate brings them up to date.
void VK_Plugin_Window::showEditSession()
{
    const auto& edits = processor->edits;
    undoButton->setEnabled (edits.canUndo());
    redoButton->setEnabled (edits.canRedo());
    const auto shown = edits.shownSlot();
    compareSwitch->setShownSlot (shown);
    // Slot 0 is A and slot 1 is B. The copy goes from the shown slot to the other, so the caption
    // has to turn round with every change of slot.
    copyButton->setButtonText (shown == 0 ? "COPY A TO B" : "COPY B TO A");
    copyButton->helpText = shown == 0 ? "Copy A to B" : "Copy B to A";

    // Set without notification: otherwise each knob would call sliderValueChanged and send the
    // restored value to the host again as a new change.
    for (const auto& [knob, parameter] : knobBindings())
        knob->setValue (parameter->getValue(), juce::dontSendNotification);

    showCurrentPreset();
}

void VK_Plugin_Window::tickCurrentSize()
{
    const auto* editor = getParentComponent();
    // Without an editor the size is 0 x 0, which equals none of the three sizes, so no entry is
    // ticked.
    const auto size = editor != nullptr ? juce::Point<int> (editor->getWidth(), editor->getHeight()) : juce::Point<int>();
    const auto current = size == juce::Point<int> (466, 360)                                              ? smallSizeItem
                         : size == juce::Point<int> (EditorSize::defaultWidth, EditorSize::defaultHeight) ? defaultSizeItem
                         : size == juce::Point<int> (1050, 810)                                           ? bigSizeItem
                                                                                                          : 0;

    // The true makes the iterator go into submenus as well. Items come by reference, so the tick
    // changes in the menu itself. At 1050 x 810 only the big entry is ticked; at a size between
    // the presets current is 0 and all three ticks are cleared.
    for (juce::PopupMenu::MenuItemIterator it (*logoMenu.getRootMenu(), true); it.next();)
    {
        auto& item = it.getItem();

        if (item.itemID == smallSizeItem || item.itemID == defaultSizeItem || item.itemID == bigSizeItem)
            item.isTicked = item.itemID == current;
    }
}

// The window borrows the panel and does not own it. In the header settingsWindow is declared after
// settingsPanel and is therefore destroyed first, letting go of the panel while it still exists;
// keep that order.
void VK_Plugin_Window::showSettings() { settingsWindow->showPanel (*settingsPanel, *this); }

//==============================================================================
void VK_Plugin_Window::tell (const juce::String& title, const juce::String& message)
{
    lastProblem = message;
    OwnedDialogs::show (*this, juce::MessageBoxIconType::WarningIcon, title, message, false);
}

void VK_Plugin_Window::showCurrentPreset()
{
    const juce::String path = processor->currentPresetPath;
    shownPresetName = processor->currentPresetName;
    presetMenu.showPreset (shownPresetName, path, processor->settings->presetModified);
    delButton->setEnabled (path.isNotEmpty() && !FactoryPresets::isFactoryPath (path));
}

void VK_Plugin_Window::loadPresetAt (int index)
{
    const auto path = presetMenu.list.pathAt (index);
    const auto name = presetMenu.list.nameAt (index);

    // An entry without a path has no file to load, so neither the history nor the sound is
    // touched.
    if (path.isEmpty())
        return;

    // The load runs inside recordEdit, so all the parameters it changes come back with a single
    // undo. Its success is carried out of the lambda through this variable.
    auto loaded = false;
    processor->edits.recordEdit ([&] { loaded = presetLibrary.load (path, name); });
    showEditSession();

    if (!loaded)
        tell ("Preset not loaded", "\"" + name + "\" could not be read from " + path + ": it is missing, unreadable or not a Tarnwick preset.");

    // Reached after a failure too: the menu shows what the processor holds as current, not the
    // entry that was asked for.
    showCurrentPreset();
}

void VK_Plugin_Window::stepPreset (bool forward)
{
    // Files may have been added, renamed or removed since the list was read.
    presetMenu.refreshPresetList (processor->settings->presetsPath);
    // Count and position both come from the list just read again, so they agree with each other. A
    // negative result from the step means there is nothing to go to, and the sound stays.
    const auto n = presetMenu.list.size();
    const auto c = presetMenu.list.indexOfCurrent (processor->currentPresetPath, processor->currentPresetName);
    const auto next = forward ? PresetIndex::stepForward (c, n) : PresetIndex::stepBackward (c, n);

    if (next >= 0)
        loadPresetAt (next);
}

juce::File VK_Plugin_Window::presetFileToOffer() const
{
    const auto& settings = *processor->settings;
    const juce::File presets (settings.presetsPath);
    // The result is not checked here; askForPresetFileToSave looks afterwards whether the folder
    // is there.
    presets.createDirectory();

    auto folder = presets;

    // An empty or relative setting is passed over, since juce::File expects an absolute path. The
    // presets folder chosen above then stays.
    if (juce::File::isAbsolutePath (settings.presetSaveFolder))
    {
        // By the path's bytes: a folder whose name is not UTF-8 is offered as well.
        const juce::File remembered (settings.presetSaveFolder);
        // If the remembered path is not a folder, its parent is tried: with "/a/Bass" gone, "/a"
        // is offered if it exists. If that is no folder either, the presets folder stays.
        const auto rememberedFolder = isFolderAt (remembered.getFullPathName()) ? remembered : remembered.getParentDirectory();

        if (isFolderAt (rememberedFolder.getFullPathName()))
            folder = rememberedFolder;
    }

    const juce::String current = processor->currentPresetName;
    const auto name = PresetLibrary::allowedName (current);
    return folder.getChildFile ((name.isNotEmpty() ? name : juce::String ("New Preset")) + ".qvp");
}

void VK_Plugin_Window::askForPresetFileToSave()
{
    // Comes before the folder check because this call makes a missing presets folder. The other
    // way round, a first save could report as missing a folder that was about to be made.
    const auto offered = presetFileToOffer();

    if (!juce::File (processor->settings->presetsPath).isDirectory())
        tell ("Presets folder missing", "The presets folder " + processor->settings->presetsPath + " could not be made.");

    // Without a desktop file dialog the framework's own opens inside the editor, and so does its
    // question before overwriting a file.
    auto* editor = OwnedDialogs::editorOf (this);
    // Kept in a member because the chooser must live until the user answers; a local one would be
    // destroyed on return, and the dialog with it. Asking again replaces the previous chooser.
    presetChooser = std::make_unique<juce::FileChooser> ("Save Preset", offered, "*.qvp", true, false, editor);
    presetChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                                    juce::FileBrowserComponent::warnAboutOverwriting,
                                [safeThis = juce::Component::SafePointer<VK_Plugin_Window> (this)] (const juce::FileChooser& chooser)
                                {
                                    // A cancelled dialog gives an empty File and saves nothing.
                                    // The SafePointer covers the face being closed while the
                                    // dialog is open.
                                    if (safeThis != nullptr && chooser.getResult() != juce::File())
                                        safeThis->saveChosenPreset (chooser.getResult());
                                });
    OwnedDialogs::fitDialogsInside (editor);
}

// The extension is added to the whole name, not put in place of what follows a dot: "Lead" becomes
// "Lead.qvp" and "Lead.v2" becomes "Lead.v2.qvp". The test ignores case, so "Lead.QVP" stays as
// typed.
void VK_Plugin_Window::saveChosenPreset (const juce::File& chosen)
{
    // A name typed without the extension still becomes a preset the menu lists.
    const auto file = chosen.hasFileExtension ("qvp") ? chosen : chosen.getSiblingFile (chosen.getFileName() + ".qvp");

    if (const auto result = presetLibrary.savePreset (file); result.failed())
        tell ("Preset not saved", result.getErrorMessage() + "\nYour changes are kept; any existing file of that name is as it was.");

    // Runs after a failure as well. The list is read first so that a newly saved file is already
    // in it when the current preset is shown.
    presetMenu.refreshPresetList (processor->settings->presetsPath);
    showCurrentPreset();
}

void VK_Plugin_Window::askToDeletePreset()
{
    const juce::String path = processor->currentPresetPath;

    // Nothing to delete: the button is dimmed, and a factory preset is never deleted.
    if (path.isEmpty() || FactoryPresets::isFactoryPath (path))
        return;

    // The callback keeps its own copy of the file, so a yes deletes the preset named in the
    // question even if another one has been loaded meanwhile.
    const juce::File file (path);
    OwnedDialogs::show (*this, juce::MessageBoxIconType::NoIcon, "Delete preset",
                        "Do you want to permanently delete " + file.getFileNameWithoutExtension() + "?", true,
                        [safeThis = juce::Component::SafePointer<VK_Plugin_Window> (this), file] (int confirmed)
                        {
                            if (safeThis != nullptr && confirmed != 0)
                                safeThis->deleteConfirmedPreset (file);
                        });
}

void VK_Plugin_Window::deleteConfirmedPreset (const juce::File& file)
{
    presetMenu.refreshPresetList (processor->settings->presetsPath);
    // The position has to be found before the file goes, as the list read afterwards no longer has
    // it. Entries before it keep their numbers in the shorter list: with entry 3 deleted, entry 2
    // is still the one before it.
    const auto deleted = presetMenu.list.indexOf (file.getFullPathName());

    if (const auto result = presetLibrary.deletePreset (file); result.failed())
    {
        tell ("Preset not deleted", result.getErrorMessage());
        return;
    }

    presetMenu.refreshPresetList (processor->settings->presetsPath);

    // The entry before the deleted one takes its place; a file that was not listed leaves the
    // sound as it is, no longer saved anywhere.
    if (const auto next = deleted >= 0 ? PresetIndex::stepBackward (deleted, presetMenu.list.size()) : -1; next >= 0)
    {
        loadPresetAt (next);
        return;
    }

    // No file holds this sound any more, so it is marked as having unsaved changes.
    processor->settings->presetModified = true;
    showCurrentPreset();
}

void VK_Plugin_Window::randomisePreset()
{
    // Every parameter moved by the draw belongs to one recorded edit, so one undo brings back the
    // earlier sound.
    processor->edits.recordEdit ([this] { presetLibrary.randomiseParameters (randomGenerator); });
    showEditSession();
}

void VK_Plugin_Window::askToResetPreset()
{
    static constexpr ScrambledText title ("Reset preset", 0x5a);
    static constexpr ScrambledText toSaved ("Do you want to reset the preset to its saved state?", 0x5a);
    static constexpr ScrambledText toDefaults ("No preset is loaded. Do you want to return every unlocked control to its default setting?", 0x5a);
    // The path decides only which question is asked; both lead to resetConfirmedPreset, and the
    // preset library works out what the reset does.
    const juce::String path = processor->currentPresetPath;
    OwnedDialogs::show (*this, juce::MessageBoxIconType::NoIcon, title.unscramble(),
                        path.isNotEmpty() ? toSaved.unscramble() : toDefaults.unscramble(), true,
                        [safeThis = juce::Component::SafePointer<VK_Plugin_Window> (this)] (int confirmed)
                        {
                            if (safeThis != nullptr && confirmed != 0)
                                safeThis->resetConfirmedPreset();
                        });
}

void VK_Plugin_Window::resetConfirmedPreset()
{
    // Recorded like a load, so a confirmed reset can still be undone.
    auto reset = false;
    processor->edits.recordEdit ([&] { reset = presetLibrary.resetPreset(); });
    showEditSession();

    if (!reset)
        tell ("Preset not reset", "The preset could not be read again from " + processor->currentPresetPath.get() + ": it is missing or unreadable.");

    showCurrentPreset();
}

//==============================================================================
void VK_Plugin_Window::syncPresetMenu()
{
    // The counter is read before the work, not after. A restore arriving while the menu is being
    // updated then leaves the two numbers different, and the next periodicUpdate syncs again; read
    // last, that restore would be missed.
    presetRestoresSeen = processor->stateRestores.load();
    presetMenu.refreshPresetList (processor->settings->presetsPath);

    // A host state names only the preset: find its entry, so that the buttons step from it.
    if (processor->currentPresetPath.isEmpty())
        if (const auto index = presetMenu.list.indexOfCurrent ({}, processor->currentPresetName); index >= 0)
            processor->currentPresetPath = presetMenu.list.pathAt (index);

    showCurrentPreset();
}

void VK_Plugin_Window::showCircuitType()
{
    // The menu follows MODS's value, whether or not audio runs to apply it.
    if (const auto type = processor->modsParam->circuitType(); type != shownCircuitType)
    {
        // Remembered so that later calls leave the menu alone until MODS changes again. The ID is
        // the type plus one, the reverse of the subtraction in comboBoxChanged: type 0 selects ID
        // 1.
        shownCircuitType = type;
        circuitMenu.setSelectedId (type + 1, juce::dontSendNotification);
    }
}

// Pulls state from the processor into the controls. The values are set without notification, since
// otherwise each run would come back through the listeners as if the user had made an edit.
void VK_Plugin_Window::periodicUpdate()
{
    // A host restored a state (or chose a preset of its own) while the face was open.
    if (processor->stateRestores.load() != presetRestoresSeen)
        syncPresetMenu();

    versionLabel.setText ("v" + juce::String (PluginIdentity::versionString), juce::dontSendNotification);

    for (auto* parameter : parameterList)
    {
        // A request raised on one parameter unlocks all of them. Every request flag is cleared in
        // the same pass, because one left standing would undo, at the next update, locks the user
        // had set since.
        if (parameter->unlockAllRequested)
        {
            for (auto* p : parameterList)
            {
                p->isLocked = false;
                p->unlockAllRequested = false;
            }

            break;
        }
    }

    auto& news = processor->newsfeed;

    // The flag makes this happen once in the life of the face, at the first update that finds the
    // news ready. The read marking below has a flag of its own and works the same way.
    if (news.newsReady && !newsDelivered)
    {
        newsIcon->takeDelivery (news);
        newsDelivered = true;
    }

    if (newsIcon->menuSeen && !newsMarked)
    {
        newsIcon->takeReadMarking (news);
        newsMarked = true;
        repaint();
    }

    // The animation runs opposite to the parameter: power 1 sets it to 0.0 and power 0 sets it to
    // 1.0.
    ledAnimation->setValue (1.0 - processor->powerParam->getValue(), juce::dontSendNotification);

    showCircuitType();

    // This is how host automation reaches the knobs. A knob being dragged does not jump, because
    // sliderValueChanged has already written its position to the parameter.
    for (const auto& [knob, parameter] : knobBindings())
        knob->setValue (parameter->getValue(), juce::dontSendNotification);

    hqButton->setToggleState (processor->hqParam->getValue() >= 0.5f, juce::dontSendNotification);

    // A state restore may bring the other slot to the front; locks change from the knobs' menus.
    compareSwitch->setShownSlot (processor->edits.shownSlot());
    undoButton->setEnabled (processor->edits.canUndo());
    redoButton->setEnabled (processor->edits.canRedo());

    for (auto* knob : knobControls)
        knob->refreshLockMark();

    for (auto* knob : { gateKnob.get(), inputKnob.get(), outputKnob.get(), mixKnob.get() })
        knob->refreshLockMark();

    const std::tuple<VK_ResizableLabel*, quorvance::VK_ColorKnob*, VK_FloatParameterBase*, const char*> captions[] = {
        { &gateLabel, gateKnob.get(), processor->compParam, "GATE" },
        { &inLabel, inputKnob.get(), processor->inputGainParam, "IN" },
        { &outLabel, outputKnob.get(), processor->outputGainParam, "OUT" },
        { &mixLabel, mixKnob.get(), processor->mixParam, "MIX" }
    };

    // The only place here that swaps name and value: the slider callbacks just start the knob's
    // display period, and the caption follows showingValue at the next update.
    for (const auto& [caption, knob, parameter, name] : captions)
        caption->setText (knob->showingValue ? parameter->getText (parameter->getValue(), 2) : juce::String (name), juce::dontSendNotification);
}
