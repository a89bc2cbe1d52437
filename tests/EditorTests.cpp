/*
 * Opens the real editor on a processor and works it from both sides: as a user, through pointer,
 * wheel and key events, and as a host, through parameters and saved states. Nothing here waits for
 * the face's own timer; a test acts, calls tick() to run the periodic update and deliver queued
 * messages, and then checks. EditorFixture gives a test its own settings folder and catches opened
 * links, and EditorEditFixture adds knob turns and undo by button or key. The news test stands
 * apart, with a local server and a processor of its own. Snapshots are written along the way as
 * pictures of the face.
 */
#include "BuildId.h"
#include "GUI/TarnwickAudioProcessorEditor.h"
#include "GUI/VK_Plugin_Window.h"
#include "GUI/WebLinks.h"
#include "PluginIdentity.h"
#include "State/EditSession.h"
#include "State/FactoryPresets.h"
#include "State/PresetLibrary.h"
#include "TarnwickAudioProcessor.h"
#include "support/LoopbackServer.h"
#include "support/NewsfeedDownload.h"
#include "support/OpenMenus.h"
#include "support/ReadOnlyFolder.h"
#include "support/Snapshots.h"
#include "support/UserInput.h"

#include <gtest/gtest.h>

namespace
{
// Counts what reaches the host from the plug-in's side.
struct HostSide : juce::AudioProcessorListener
{
    // Indices are appended in order of arrival, so a parameter that changes twice appears twice.
    // Gesture ends are not gathered, just beginnings. The empty audioProcessorChanged has to exist
    // because the base class declares it pure virtual.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { changes.add (index); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { gestures.add (index); }

    juce::Array<int> changes, gestures;
};

// Answers an open message box by pressing one of its buttons.
bool answerMessageBox (const juce::String& buttonText)
{
    // The box opens through the message loop, so its arrival has to be waited for. The result is
    // false when no box comes, when no button carries the text, or when a modal component is still
    // open after the click.
    if (!runMessageLoopUntil ([] { return dynamic_cast<juce::AlertWindow*> (OpenMenus::topModal()) != nullptr; }))
        return false;

    for (auto* child : OpenMenus::topModal()->getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == buttonText)
        {
            button->triggerClick();
            // triggerClick only posts the click, so the loop has to run before the box can close.
            // Waiting for no modal component at all means this helper cannot answer a box that
            // lies over another dialog.
            return runMessageLoopUntil ([] { return OpenMenus::topModal() == nullptr; });
        }

    return false;
}
// A news menu's entries as the user sees them: text, then the star, the dot or grey text.
juce::String describeMenu (const juce::PopupMenu& menu)
{
    // The mark is recognised by the width of the entry's picture: 15 is the star and 8 the dot.
    // "Winter sale" with an 8 wide picture reads "Winter sale dot"; once it has lost the picture
    // and turned grey it reads "Winter sale grey". Sub-menus are not entered.
    juce::StringArray entries;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        const auto width = item.image != nullptr ? item.image->getDrawableBounds().getWidth() : 0.0f;
        entries.add (item.text +
                     (width == 15.0f  ? " star"
                      : width == 8.0f ? " dot"
                                      : "") +
                     (item.colour == juce::Colour (0xffacacac) ? " grey" : ""));
    }

    return entries.joinIntoString ("|");
}
} // namespace

class EditorFixture : public ::testing::Test
{
protected:
    EditorFixture()
    {
        // Settings and presets of the test's own, so that no test sees another's.
        processor.settings = std::make_unique<PluginSettings> (folder.getFile());
        // The presets path is known only after loading, so this comes before it is read. The
        // settings object has to be replaced before open(), since the editor works from whatever
        // the processor holds.
        processor.settings->loadSettings();
        presets = juce::File (processor.settings->presetsPath);
        presets.createDirectory();
        // The opener is shared by the whole program. This replacement records addresses instead of
        // starting a browser and captures the fixture, so the destructor must put a free-standing
        // one back before the fixture is gone.
        WebLinks::opener() = [this] (const juce::URL& url) { openedLinks.add (url.toString (true)); };
    }

    ~EditorFixture() override
    {
        close();
        WebLinks::opener() = [] (const juce::URL& url) { url.launchInDefaultBrowser(); };
    }

    void open()
    {
        // createEditorIfNeeded hands back the editor that is already active if there is one, and
        // this pointer takes ownership of it. A second open() therefore needs a close(), or
        // another reset of the editor, before it.
        editor.reset (dynamic_cast<TarnwickAudioProcessorEditor*> (processor.createEditorIfNeeded()));
        ASSERT_NE (editor, nullptr);
        user = std::make_unique<UserInput> (*editor);
    }

    void close()
    {
        // Menus go while the editor that shows them still exists, then the input helper that
        // refers to the editor, then the editor. The last call delivers what these steps posted,
        // so that no callback is left over for the next test.
        juce::PopupMenu::dismissAllActiveMenus();
        user.reset();
        editor.reset();
        runPendingMessages();
    }

    VK_Plugin_Window& face() const { return editor->getMainWindow(); }
    juce::Point<float> at (juce::Component& c) const { return UserInput::centreOf (c, *editor); }

    // What the editor's 50 ms timer does, done now.
    void tick() const
    {
        // Calling the update directly saves waiting for the timer and fixes the moment at which
        // the face catches up. Messages are run afterwards because the update may change controls
        // that notify asynchronously.
        face().periodicUpdate();
        runPendingMessages();
    }

    void savePresetWithTone (const juce::String& name, float tone)
    {
        // The preset is made from the live controls, so the processor keeps this tone afterwards.
        // When several presets are saved in a row, the sound left is that of the last one.
        processor.toneParam->setValueNotifyingHost (tone);
        PresetLibrary (processor).savePreset (presets.getChildFile (name + ".qvp"));
    }

    static void screenshot (juce::Component& c, const juce::String& name) { writeSnapshot (c, "editor", name); }

    void chooseLogoItem (int id)
    {
        // The asynchronous notification is queued, as for a real choice, so it has to be delivered
        // here before a test can look at its effect.
        face().logoMenu.setSelectedId (id, juce::sendNotificationAsync);
        runPendingMessages();
    }

    juce::TemporaryFile folder { "", juce::TemporaryFile::useHiddenFile };
    TarnwickAudioProcessor processor;
    juce::File presets;
    // Members are destroyed in reverse order: the input helper first, then the editor, then the
    // processor both depend on. New members that refer to the editor belong below it.
    std::unique_ptr<TarnwickAudioProcessorEditor> editor;
    std::unique_ptr<UserInput> user;
    juce::StringArray openedLinks;
};

TEST_F (EditorFixture, OpensAtHalfScaleAndTheSizeMenuResizesInPlace)
{
    open();
    EXPECT_EQ (editor->getWidth(), 700);
    EXPECT_EQ (editor->getHeight(), 540);
    // The face is laid out at 1400 x 1080 whatever the editor's size, and a transform does the
    // scaling. At 700 x 540 the factor is 0.5; the menu's 1050 x 810 is 0.75 and 466 x 360 about a
    // third.
    EXPECT_EQ (face().getBounds(), juce::Rectangle<int> (0, 0, 1400, 1080));
    EXPECT_EQ (face().getTransform(), juce::AffineTransform::scale (0.5f));

    // Levels on both meters, as a guitar playing through the pedal leaves them, so the pictures
    // show the meters where they stand.
    for (auto [source, level] : { std::pair { &processor.inputMeter, 0.3f }, { &processor.outputMeter, 0.7f } })
    {
        juce::AudioBuffer<float> block (2, 512);
        block.clear();
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (block.getWritePointer (c), level, 512);
        source->resize (2, 1);
        source->measureBlock (block);
    }

    tick();
    const auto face700 = writeSnapshot (*editor, "editor", "editor-default-700x540");
    EXPECT_GT (face700.getPixelAt (75, 440).getGreen(), 120) << "the input meter's bar, low on the scale, is green";
    EXPECT_GT (face700.getPixelAt (620, 440).getGreen(), 120) << "so is the output meter's";

    // Moved away from the origin so that the bounds check in the loop also catches a size change
    // that shifts the editor.
    editor->setTopLeftPosition (30, 40);

    struct Size
    {
        int item, width, height;
        const char* name;
    };

    for (auto size : { Size { VK_Plugin_Window::smallSizeItem, 466, 360, "small" }, Size { VK_Plugin_Window::smallSizeItem, 466, 360, "small" },
                       Size { VK_Plugin_Window::bigSizeItem, 1050, 810, "big" }, Size { VK_Plugin_Window::defaultSizeItem, 700, 540, "default" } })
    {
        SCOPED_TRACE (size.name);
        chooseLogoItem (size.item);
        EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (30, 40, size.width, size.height)) << "same item twice works too";
        EXPECT_EQ (processor.defaultEditorWidth, size.width);
        EXPECT_EQ (processor.defaultEditorHeight, size.height);
        // The selection must return to 0 after a choice. A combo box reports a change only when
        // the id differs, so without this the second "small" would do nothing.
        EXPECT_EQ (face().logoMenu.getSelectedId(), 0);
        tick();

        if (size.width != 700)
            screenshot (*editor, "editor-" + juce::String (size.name) + "-" + juce::String (size.width) + "x" + juce::String (size.height));
    }
}

TEST_F (EditorFixture, RememberedSizeOpensAndIsWrittenBackOnClose)
{
    processor.settings->guiSizeSaved = true;
    processor.settings->savedWidth = 1050;
    processor.settings->savedHeight = 810;
    open();
    EXPECT_EQ (editor->getWidth(), 1050);
    EXPECT_EQ (editor->getHeight(), 810);

    // The size keeps the face's proportions: 800 x 1080 / 1400 is 617.1, and the later 560 gives
    // exactly 432. It matches none of the menu's sizes, so it can only have come from this call.
    editor->setSize (800, 617);
    close();

    // A second settings object on the same folder reads what is on disk, which proves that closing
    // the editor wrote the file and did not merely change the processor's copy.
    PluginSettings reread (folder.getFile());
    reread.loadSettings();
    EXPECT_EQ (reread.savedWidth, 800);
    EXPECT_EQ (reread.savedHeight, 617);

    // Without the switch the size lives with the instance only.
    processor.settings->guiSizeSaved = false;
    open();
    editor->setSize (560, 432);
    close();
    reread.loadSettings();
    EXPECT_EQ (reread.savedWidth, 800);
    // The file still says 800, yet the new editor opens at 560: with the switch off, the processor
    // itself hands the last size on to the next editor.
    open();
    EXPECT_EQ (editor->getWidth(), 560);
}

TEST_F (EditorFixture, CornerShowsOnHoverAndItsDoubleClickRestoresTheDefaultSize)
{
    open();
    editor->setTopLeftPosition (10, 20);
    chooseLogoItem (VK_Plugin_Window::bigSizeItem);
    auto& corner = editor->getResizeCorner();
    // The grip fills the last 20 pixels both ways: 1050 - 20 is 1030 and 810 - 20 is 790. It is
    // hidden by its alpha and not by its visibility, because an invisible component would get no
    // pointer events to bring it back.
    EXPECT_EQ (corner.getBounds(), juce::Rectangle<int> (1030, 790, 20, 20));
    EXPECT_EQ (corner.getAlpha(), 0.0f);

    user->moveTo (at (corner));
    EXPECT_EQ (corner.getAlpha(), 1.0f);
    user->doubleClick (at (corner));
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (10, 20, 700, 540));
    user->moveTo ({ 100.0f, 100.0f });
    EXPECT_EQ (corner.getAlpha(), 0.0f);
}

TEST_F (EditorFixture, FootswitchAndLedFollowPowerWithinATick)
{
    open();
    // A fresh processor has the power off, so it is switched on first. The animation's scale runs
    // the other way from the parameter: 0.0 is the lit frame and 1.0 the dark one. The parameter
    // follows the click at once, the light at the next tick.
    processor.powerParam->setValueNotifyingHost (1.0f);
    tick();
    EXPECT_EQ (face().ledAnimation->getValue(), 0.0) << "lit frame while POWER is on";

    user->click (at (*face().footswitch));
    EXPECT_EQ (processor.powerParam->getValue(), 0.0f);
    tick();
    EXPECT_EQ (face().ledAnimation->getValue(), 1.0);

    user->click (at (*face().footswitch));
    EXPECT_EQ (processor.powerParam->getValue(), 1.0f);
}

TEST_F (EditorFixture, HostAutomationMovesTheControlsWithoutEcho)
{
    open();
    tick();
    HostSide host;
    // Added after the first tick, so that whatever opening the editor sends is not taken for an
    // echo of the host's writes.
    processor.addListener (&host);

    // The host writes values straight into the parameters, as the wrappers do.
    processor.toneParam->setValue (0.8f);
    processor.mixParam->setValue (0.25f);
    processor.hqParam->setValue (1.0f);
    // The eight circuit types are spread over 0 to 1 in steps of a seventh, so 5 / 7 is type 5.
    // Menu ids are the type plus one, as 0 means no selection in a combo box; that gives id 6,
    // "CGS".
    processor.modsParam->setValue (5.0f / 7.0f);
    tick();

    EXPECT_DOUBLE_EQ (face().toneKnob->getValue(), 0.8f);
    EXPECT_DOUBLE_EQ (face().mixKnob->getValue(), 0.25f);
    EXPECT_TRUE (face().hqButton->getToggleState());
    EXPECT_EQ (face().circuitMenu.getSelectedId(), 6);
    EXPECT_EQ (face().circuitMenu.getText(), "CGS");
    EXPECT_TRUE (host.changes.isEmpty()) << "nothing is sent back to the host";
    processor.removeListener (&host);
}

TEST_F (EditorFixture, KnobGesturesReachTheHostAndMarkThePresetModified)
{
    savePresetWithTone ("Crunch", 0.3f);
    processor.currentPresetName = "Crunch";
    open();
    tick();
    HostSide host;
    processor.addListener (&host);

    auto& drive = *face().driveKnob;
    const auto before = processor.distParam->getValue();
    user->press (at (drive));
    // Screen coordinates grow downwards, so taking 40 from y drags upwards and raises the value.
    // The release repeats the last position so that it adds no movement of its own.
    user->dragTo (at (drive) - juce::Point<float> (0.0f, 40.0f));
    user->release (at (drive) - juce::Point<float> (0.0f, 40.0f));

    EXPECT_GT (processor.distParam->getValue(), before);
    // The drive knob works the parameter with index 2. The comparison allows exactly one gesture,
    // while changes may hold the index several times, once for each step of the drag.
    EXPECT_EQ (host.gestures, juce::Array<int> ({ 2 }));
    EXPECT_TRUE (host.changes.contains (2));
    EXPECT_TRUE (processor.settings->presetModified);
    runPendingMessages();
    EXPECT_EQ (face().presetMenu.getText(), "Crunch*");

    // Double-clicks return the small knobs to their own values.
    processor.mixParam->setValueNotifyingHost (0.2f);
    processor.compParam->setValueNotifyingHost (0.6f);
    tick();
    user->doubleClick (at (*face().mixKnob));
    // The knob captioned GATE moves compParam. Its resting value is 0, unlike the mix knob's 1,
    // and the values set above differ from both so that a double-click without effect would show.
    user->doubleClick (at (*face().gateKnob));
    EXPECT_EQ (processor.mixParam->getValue(), 1.0f);
    EXPECT_EQ (processor.compParam->getValue(), 0.0f);
    processor.removeListener (&host);
}

TEST_F (EditorFixture, CaptionShowsTheGateValueWhileTurnedThenItsNameAgain)
{
    open();
    auto& gate = *face().gateKnob;
    user->moveTo (at (gate));
    user->wheel (at (gate), 0.3f);
    tick();
    EXPECT_EQ (face().gateLabel.getText(), processor.compParam->getText (processor.compParam->getValue(), 2));
    EXPECT_NE (face().gateLabel.getText(), "GATE");

    user->moveTo ({ 20.0f, 300.0f });
    // Leaving the knob is not the end of it: its timer has to run out before the caption may
    // change back. Running the timer's callback here avoids the wait, and the tick then writes the
    // name.
    fire (gate);
    tick();
    EXPECT_EQ (face().gateLabel.getText(), "GATE");
}

TEST_F (EditorFixture, CircuitMenuListsTheTypesInDisplayOrderAndSetsModsByItemId)
{
    open();
    user->click (at (face().circuitMenu));
    ASSERT_TRUE (runMessageLoopUntil ([] { return OpenMenus::topModal() != nullptr; }));
    tick();
    screenshot (*editor, "editor-circuit-menu-open");

    // The displayed order is not the order of the type numbers. "K-Mod" is the sixth entry but
    // stands for type 3, and "CGS" is third but stands for type 5, so the choice has to be carried
    // by item id and not by position.
    EXPECT_EQ (OpenMenus::texts (*OpenMenus::topModal()), "Default|VK Stock|CGS|FAT|JCM|K-Mod|Vintage|Bass");
    ASSERT_TRUE (OpenMenus::press (*OpenMenus::topModal(), "K-Mod"));
    EXPECT_TRUE (runMessageLoopUntil ([&] { return processor.modsParam->getPlainValue() == 3.0f; }));
}

// A new user's first hour with presets, step by step on a fresh home folder: what each action
// shows, what it sounds like (TONE), and whether Delete can be pressed.
TEST_F (EditorFixture, PresetWorkflowOfANewUser)
{
    // Removing the parent takes the folder the fixture created with it, so the first save in the
    // table below has to make the folder again.
    presets.getParentDirectory().deleteRecursively();
    processor.settings->presetSaveFolder = presets.getFullPathName() + "/";
    open();
    tick();

    auto choose = [this] (const juce::String& entry)
    {
        user->click (at (face().presetMenu));
        ASSERT_TRUE (runMessageLoopUntil ([] { return OpenMenus::topModal() != nullptr; }));
        ASSERT_TRUE (OpenMenus::press (*OpenMenus::topModal(), entry)) << OpenMenus::texts (*OpenMenus::topModal());
        runMessageLoopUntil ([] { return OpenMenus::topModal() == nullptr; });
    };
    // Calls the face's slider callbacks in the order a drag would: start, value, end. The value is
    // sent synchronously so that it arrives between the two, inside the gesture.
    auto turnTone = [this] (float value)
    {
        face().sliderDragStarted (face().toneKnob.get());
        face().toneKnob->setValue (value, juce::sendNotificationSync);
        face().sliderDragEnded (face().toneKnob.get());
    };
    // Writes the file without going through the plug-in, so the preset can be chosen only if the
    // list is read from disk again when the menu opens.
    auto writeBehindTheBack = [this] (const juce::String& name, float tone)
    {
        presets.getChildFile (name + ".qvp")
            .replaceWithText ("<Tarnwick_Preset presetName=\"" + name + "\" Tone=\"" + juce::String (tone) + "\" Power=\"1\"/>");
    };

    // The expected text includes the star of a modified preset. A negative tone stands for a
    // result the table cannot know, such as a random sound or that of a factory preset.
    struct Step
    {
        const char* action;
        std::function<void()> act;
        juce::String shows;
        float tone; // negative: not checked
        bool canDelete;
    };

    const auto& bank = FactoryPresets::bank();
    // The steps build on one another and share one processor and folder, so none can be moved or
    // dropped alone. Along the way the user's list grows to Clean (0.1) and Crunchy (0.3), Crunchy
    // is renamed to Zesty on disk, Zesty is deleted, and Clean is left.
    const Step steps[] = {
        { "a fresh instance", [] {}, "Default", 0.5f, false },
        { "press Delete with nothing loaded", [this] { user->click (at (*face().delButton)); }, "Default", 0.5f, false },
        { "randomise", [this] { user->click (at (*face().randButton)); }, "Default*", -1.0f, false },
        { "reset with nothing loaded",
          [this]
          {
              user->click (at (*face().resetButton));
              ASSERT_TRUE (answerMessageBox ("OK"));
          },
          "Default", 0.5f, false },
        { "turn TONE", [&] { turnTone (0.3f); }, "Default*", 0.3f, false },
        { "save on a fresh install",
          [this]
          {
              // Asking for the file to offer has a side effect the next line checks: the missing
              // preset folder is created. The name saved below has no extension, yet later steps
              // find it as Crunchy.qvp.
              const auto offered = face().presetFileToOffer();
              EXPECT_EQ (offered, presets.getChildFile ("New Preset.qvp")) << "the product's preset folder, made when needed";
              EXPECT_TRUE (presets.isDirectory());
              face().saveChosenPreset (presets.getChildFile ("Crunchy"));
          },
          "Crunchy", 0.3f, true },
        { "turn TONE again", [&] { turnTone (0.9f); }, "Crunchy*", 0.9f, true },
        { "pick the current entry again", [&] { choose ("Crunchy"); }, "Crunchy", 0.3f, true },
        { "pick a preset added behind the plug-in's back",
          [&]
          {
              writeBehindTheBack ("Clean", 0.1f);
              choose ("Clean");
          },
          "Clean", 0.1f, true },
        { "next", [this] { user->click (at (*face().nextButton)); }, "Crunchy", 0.3f, true },
        { "next, past the last of the user's presets", [this] { user->click (at (*face().nextButton)); }, bank.front().name, -1.0f, false },
        { "previous, back into the user's presets", [this] { user->click (at (*face().prevButton)); }, "Crunchy", 0.3f, true },
        { "the current file renamed behind the back, then next",
          [this]
          {
              // The current preset's file vanishes while the face still shows it. Next must
              // nevertheless move on, round to the first factory preset as from the end of the
              // list, and the step after it must find the file under its new name.
              presets.getChildFile ("Crunchy.qvp").moveFileTo (presets.getChildFile ("Zesty.qvp"));
              user->click (at (*face().nextButton));
          },
          bank.front().name, -1.0f, false },
        { "previous from the first factory preset", [this] { user->click (at (*face().prevButton)); }, "Zesty", 0.3f, true },
        { "delete, and confirm",
          [this]
          {
              user->click (at (*face().delButton));
              ASSERT_TRUE (answerMessageBox ("OK"));
              EXPECT_FALSE (presets.getChildFile ("Zesty.qvp").exists());
          },
          "Clean", 0.1f, true },
        { "step from the last factory preset into the user's",
          [this]
          {
              // Factory presets fill the indices below firstUserIndex(), so one less is the last
              // of them and a single step on reaches the first of the user's files.
              face().loadPresetAt (PresetList::firstUserIndex() - 1);
              user->click (at (*face().nextButton));
          },
          "Clean", 0.1f, true },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.action);
        step.act();
        runPendingMessages();
        // A step has to answer its own dialogs. One left open would block the clicks of the steps
        // after it, so it is caught here under the name of the step that caused it.
        EXPECT_EQ (OpenMenus::topModal(), nullptr) << "no dialog left open";
        EXPECT_EQ (face().presetMenu.getText(), step.shows);
        if (step.tone >= 0.0f)
        {
            EXPECT_FLOAT_EQ (processor.toneParam->getValue(), step.tone);
        }
        EXPECT_EQ (face().delButton->isEnabled(), step.canDelete);
    }

    // The menu ticks the current entry, found by its file.
    user->click (at (face().presetMenu));
    ASSERT_TRUE (runMessageLoopUntil ([] { return OpenMenus::topModal() != nullptr; }));
    tick();
    screenshot (*editor, "editor-preset-menu-open");
    EXPECT_EQ (OpenMenus::texts (*OpenMenus::topModal()), "Tarnwick Factory|Clean|Open presets folder");
    juce::PopupMenu::dismissAllActiveMenus();
}

// The face reads no clock: whenever a host opens it after creating the processor (at once, or
// long after, as most hosts do), its first paint shows what holds, before any tick of its timer:
// the preset's name, Delete dimmed with no preset file of the user's, and the circuit MODS
// selects though no audio has run to apply it.
TEST_F (EditorFixture, TheFaceTellsTheTruthFromItsFirstPaint)
{
    processor.modsParam->setValueNotifyingHost (processor.modsParam->range.convertTo0to1 (7.0f));
    // No tick follows on purpose: the checks below have to hold for what the editor's construction
    // alone has set up.
    open();

    EXPECT_EQ (face().presetMenu.getText(), "Default");
    EXPECT_FALSE (face().delButton->isEnabled());
    EXPECT_EQ (face().circuitMenu.getText(), "Vintage");
    screenshot (*editor, "editor-first-paint");
}

// Stepping through the factory bank with the arrows while no audio runs: each preset switches
// the pedal on, sets its circuit, which the circuit menu shows at the next tick, and offers no
// Delete.
TEST_F (EditorFixture, FactoryPresetsSwitchThePedalOnAndAreNeverDeleted)
{
    EXPECT_EQ (processor.powerParam->getValue(), 0.0f) << "a fresh instance starts with the footswitch off, as the pedal does";
    open();
    tick();
    face().loadPresetAt (0);

    for (int i = 0; i < PresetList::firstUserIndex(); ++i)
    {
        // Preset 0 is already loaded before the loop, so clicking starts with the second one. From
        // there the loop index, the position in the bank and the number of clicks agree.
        if (i > 0)
            user->click (at (*face().nextButton));

        tick();
        const auto& preset = FactoryPresets::bank()[(size_t) i];
        EXPECT_EQ (face().presetMenu.getText(), preset.name);
        EXPECT_EQ (processor.powerParam->getValue(), 1.0f) << preset.name;
        EXPECT_EQ (processor.modsParam->circuitType(), preset.circuit) << preset.name;
        EXPECT_EQ (face().circuitMenu.getSelectedId(), preset.circuit + 1) << preset.name << ": the menu shows the circuit without audio";
        EXPECT_FALSE (face().delButton->isEnabled());
    }

    // The button is disabled, so a click could not reach the question. Calling the handler
    // directly checks that it refuses a factory preset by itself.
    face().askToDeletePreset();
    runPendingMessages();
    EXPECT_EQ (OpenMenus::topModal(), nullptr) << "no dialog for a factory preset";
    EXPECT_EQ (presets.findChildFiles (juce::File::findFilesAndDirectories, true, "*").size(), 0) << "nothing written to the user's folder";
}

TEST_F (EditorFixture, AFailedSaveSaysSoAndKeepsTheSoundTheMarkerAndTheOldFile)
{
    savePresetWithTone ("Lead", 0.75f);
    open();
    tick();
    const auto oldText = presets.getChildFile ("Lead.qvp").loadFileAsString();

    processor.toneParam->setValueNotifyingHost (0.9f);
    // The tone was set on the parameter just before. This gesture moves nothing, yet it is what
    // marks the preset as modified, since a change from the host's side alone is not a user's
    // edit.
    face().sliderDragStarted (face().toneKnob.get());
    face().sliderDragEnded (face().toneKnob.get());
    ASSERT_EQ (face().presetMenu.getText(), "Lead*");

    const ReadOnlyFolder readOnly (presets);
    if (!readOnly.holds)
        GTEST_SKIP() << "this file system lets the test's user write into any folder";

    // Saving over the loaded preset's own file is the case where a failure could cost something:
    // the old text was read before the folder was locked and is compared again afterwards.
    face().saveChosenPreset (presets.getChildFile ("Lead.qvp"));
    ASSERT_TRUE (answerMessageBox ("OK"));
    EXPECT_TRUE (face().lastProblem.contains (presets.getFullPathName())) << face().lastProblem;

    EXPECT_EQ (face().presetMenu.getText(), "Lead*");
    EXPECT_TRUE (processor.settings->presetModified);
    EXPECT_FLOAT_EQ (processor.toneParam->getValue(), 0.9f) << "the sound just dialled in stays";
    EXPECT_EQ (presets.getChildFile ("Lead.qvp").loadFileAsString(), oldText);

    // A name no preset can carry is refused the same way.
    face().saveChosenPreset (presets.getChildFile (juce::String::fromUTF8 ("Bad\x01name.qvp")));
    ASSERT_TRUE (answerMessageBox ("OK"));
    // The folder is still read-only here, so the failure alone would prove little. The message
    // shows that the name, with its control character, was refused and not the folder.
    EXPECT_TRUE (face().lastProblem.contains ("cannot be the name of a preset"));
    EXPECT_EQ (face().presetMenu.getText(), "Lead*");
}

TEST_F (EditorFixture, SavingOutsideThePresetsFolderSaysSo)
{
    juce::TemporaryFile elsewhere ("", juce::TemporaryFile::useHiddenFile);
    ASSERT_TRUE (elsewhere.getFile().createDirectory());
    open();
    tick();

    face().saveChosenPreset (elsewhere.getFile().getChildFile ("Away.qvp"));
    runPendingMessages();
    EXPECT_TRUE (elsewhere.getFile().getChildFile ("Away.qvp").existsAsFile());
    EXPECT_EQ (face().presetMenu.getText(), "Away (outside the presets folder)");
    EXPECT_TRUE (face().delButton->isEnabled());
    EXPECT_EQ (face().presetFileToOffer(), elsewhere.getFile().getChildFile ("Away.qvp")) << "the dialog opens where the last save went";

    // Saved into a sub-folder of the presets folder, a preset is listed and current.
    presets.getChildFile ("Live").createDirectory();
    face().saveChosenPreset (presets.getChildFile ("Live/Stage"));
    runPendingMessages();
    EXPECT_EQ (face().presetMenu.getText(), "Stage");
    // The name was given without an extension and inside a sub-folder. As the one preset below the
    // presets folder it takes the first index after the factory bank; "Away" lies outside and
    // takes none.
    EXPECT_EQ (face().presetMenu.currentIndex(), PresetList::firstUserIndex());
}

TEST_F (EditorFixture, OpeningShowsTheCurrentPresetWithItsMarkerAndFollowsHostRestores)
{
    savePresetWithTone ("A Clean", 0.1f);
    savePresetWithTone ("B Crunch", 0.5f);
    // With no path stored, as in a session that kept just the name, the face has to find the
    // current preset by name. "B Crunch" comes after "A Clean", hence the index one past the first
    // user entry.
    processor.currentPresetPath = juce::String();
    processor.currentPresetName = "B Crunch";
    processor.settings->presetModified = true;
    open();
    runPendingMessages();
    EXPECT_EQ (face().presetMenu.getText(), "B Crunch*");
    EXPECT_EQ (face().presetMenu.currentIndex(), PresetList::firstUserIndex() + 1);
    // The tone is still the 0.5 that the last save above left behind.
    EXPECT_FLOAT_EQ (processor.toneParam->getValue(), 0.5f) << "nothing is loaded by showing it";

    // The host restores a session while the face is open: the face shows its preset.
    TarnwickAudioProcessor other (false);
    other.currentPresetName = "A Clean";
    juce::MemoryBlock state;
    other.getStateInformation (state);
    processor.setStateInformation (state.getData(), (int) state.getSize());
    // The restore changes the processor without calling the face, which notices it at its next
    // update. The check below then looks at the start of the text, leaving it open whether a star
    // follows.
    tick();
    EXPECT_TRUE (face().presetMenu.getText().startsWith ("A Clean"));
    EXPECT_TRUE (face().delButton->isEnabled());
}

TEST_F (EditorFixture, UnlockAllFromAnyMenuUnlocksEveryParameterWithinATick)
{
    open();
    processor.toneParam->isLocked = true;
    processor.distParam->isLocked = true;
    // The menu is opened on the level knob, which is not locked itself, to show that the command
    // reaches the tone and the drive from a menu that belongs to neither.
    user->rightClick (at (*face().levelKnob));
    auto* menu = OpenMenus::topModal();
    ASSERT_NE (menu, nullptr);
    screenshot (*editor, "editor-lock-menu-open");
    ASSERT_TRUE (OpenMenus::press (*menu, "Unlock All"));
    ASSERT_TRUE (runMessageLoopUntil ([] { return OpenMenus::topModal() == nullptr; })) << "the menu closes";
    runPendingMessages();
    tick();

    for (auto* p : processor.getParameterList())
    {
        EXPECT_FALSE (p->isLocked.load()) << p->paramID;
        // The menu leaves a request that the tick carries out. It must be cleared together with
        // the locks, or it would still be pending when the user locks a control again.
        EXPECT_FALSE (p->unlockAllRequested.load()) << p->paramID;
    }
}

TEST_F (EditorFixture, AboutBoxOpensFromTheLogoMenuAndClosesWithItsButton)
{
    open();
    auto& about = face().aboutBox;
    EXPECT_FALSE (about.isVisible());

    for (int round = 0; round < 2; ++round)
    {
        chooseLogoItem (VK_Plugin_Window::aboutItem);
        ASSERT_TRUE (about.isVisible());
        // The panel is centred on the 1400 x 1080 face: 415 + 570 + 415 makes 1400 and 200 + 680 +
        // 200 makes 1080.
        EXPECT_EQ (about.panel.getBounds(), juce::Rectangle<int> (415, 200, 570, 680));
        // The framework's version string has a name in front of its number; taking what follows
        // the first "v" leaves the bare number for the label.
        EXPECT_EQ (about.panel.versionLabel.getText(), "v" + juce::String (PluginIdentity::versionString) +
                                                           "\r\n(" TARNWICK_BUILD_ID ")\r\nFramework version: " +
                                                           juce::SystemStats::getJUCEVersion().fromFirstOccurrenceOf ("v", false, false));
        EXPECT_TRUE (juce::String (TARNWICK_BUILD_ID).startsWith ("b")) << "the build's identifier, from the checkout";
        EXPECT_EQ (about.panel.titleLabel.getText(), "Tarnwick");
        tick();

        if (round == 0)
            screenshot (*editor, "editor-about-box");

        // The overlay takes the clicks: the footswitch beneath does nothing.
        const auto power = processor.powerParam->getValue();
        user->click (at (*face().footswitch));
        EXPECT_EQ (processor.powerParam->getValue(), power);

        user->click (at (*about.panel.closeButton));
        EXPECT_FALSE (about.isVisible());
    }
}

TEST_F (EditorFixture, SettingsWindowSavesWithARestartNoticeAndCancelKeepsTheRows)
{
    open();
    chooseLogoItem (VK_Plugin_Window::settingsItem);
    auto& window = *face().settingsWindow;
    auto& panel = *face().settingsPanel;
    ASSERT_TRUE (window.isVisible());
    // Inside the editor, in front of the face: no window of its own for a window manager to
    // stack behind the host's.
    EXPECT_FALSE (window.isOnDesktop());
    EXPECT_EQ (window.getParentComponent(), editor.get());
    EXPECT_TRUE (editor->getLocalBounds().contains (window.getBounds()));
    EXPECT_EQ (panel.getBounds().getWidth(), 400);
    runPendingMessages();
    screenshot (*editor, "editor-settings-window");

    const auto chosen = folder.getFile().getChildFile ("Elsewhere");
    // Stands in for the answer of the folder dialog. The row adds a trailing slash, so later
    // comparisons expect the path with one.
    panel.presetsRow.folderChosen (chosen);
    EXPECT_EQ (panel.presetsRow.pathEditor.getText(), chosen.getFullPathName() + "/");
    panel.cancelButton.triggerClick();
    runPendingMessages();
    EXPECT_FALSE (window.isVisible());
    EXPECT_EQ (OpenMenus::topModal(), nullptr) << "no notice after Cancel";

    chooseLogoItem (VK_Plugin_Window::settingsItem);
    EXPECT_EQ (panel.presetsRow.storedPath, chosen.getFullPathName() + "/") << "the row keeps what was chosen";
    // The switch is set silently because nothing has to react yet; the state is read when Save is
    // pressed. Cancel above led to no notice, so the box awaited below can come only from the
    // save.
    panel.sizeSwitch.setToggleState (true, juce::dontSendNotification);
    panel.saveButton.triggerClick();
    ASSERT_TRUE (runMessageLoopUntil ([] { return dynamic_cast<juce::AlertWindow*> (OpenMenus::topModal()) != nullptr; }));
    auto* notice = dynamic_cast<juce::AlertWindow*> (OpenMenus::topModal());
    EXPECT_EQ (notice->getName(), "Tarnwick");
    EXPECT_EQ (notice->getParentComponent(), editor.get());
    EXPECT_TRUE (notice->getAccessibilityHandler()->getTitle().isNotEmpty() || notice->getName() == "Tarnwick");
    EXPECT_FALSE (window.isVisible());
    ASSERT_TRUE (answerMessageBox ("OK"));

    // Read from disk with a separate object, which covers both the switch set just now and the
    // folder chosen before the window was cancelled and opened again.
    PluginSettings reread (folder.getFile());
    reread.loadSettings();
    EXPECT_TRUE (reread.guiSizeSaved);
    EXPECT_EQ (reread.presetsPath, chosen.getFullPathName() + "/");
}

TEST_F (EditorFixture, LogoMenuLinksOpenTheMakersPagesOnly)
{
    open();
    chooseLogoItem (VK_Plugin_Window::websiteItem);
    chooseLogoItem (VK_Plugin_Window::websiteItem);
    chooseLogoItem (VK_Plugin_Window::manualItem);
    chooseLogoItem (VK_Plugin_Window::userGroupItem);
    ASSERT_EQ (openedLinks.size(), 4);
    EXPECT_EQ (openedLinks[0], "https://quorvance.example/");
    EXPECT_EQ (openedLinks[1], openedLinks[0]);
    EXPECT_TRUE (openedLinks[2].startsWith ("https://quorvance.example/manuals/"));
    EXPECT_EQ (openedLinks[3], "https://quorvance.example/discord");

    // Other schemes, a bare path and an address without a host must be turned down before the
    // opener is called. That is why the count after the loop is still the four links from the
    // menu.
    for (auto address : { "file:///etc/passwd", "javascript:alert(1)", "/usr/bin/xterm", "ftp://quorvance.example/x", "https://" })
        EXPECT_FALSE (WebLinks::open (address)) << address;

    EXPECT_EQ (openedLinks.size(), 4);
}

TEST (EditorNews, BadgeCountsUnreadItemsAndSeeingTheMenuMarksThemRead)
{
    // Three items, of which two concern this product: one carries its own tag and one the general
    // "news" tag. The third is tagged for another plug-in and must be filtered out, so the badge
    // below shows 2.
    const char* const feed = R"([
      {"id": 7, "title": "Tarnwick 2.2 is out", "url": "https://quorvance.example/tarnwick", "tags": "tarnwick"},
      {"id": 6, "title": "Winter sale", "url": "https://quorvance.example/sale", "tags": "news"},
      {"id": 5, "title": "Not for us", "url": "https://quorvance.example/other", "tags": "otherplug"}
    ])";
    LoopbackServer server ({ 200, feed });
    NewsfeedSettings settings (server.address());
    // The stored news remembers what has been read. A file from an earlier run would lower the
    // count, so it goes before the processor is created.
    juce::File (PluginSettings::defaultBaseFolder()).getChildFile ("Quorvance/Settings/newsfeed.xml").deleteFile();
    juce::StringArray opened;
    WebLinks::opener() = [&] (const juce::URL& url) { opened.add (url.toString (true)); };

    TarnwickAudioProcessor processor;
    ASSERT_TRUE (processor.newsfeedEnabled);
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    auto& face = dynamic_cast<TarnwickAudioProcessorEditor&> (*editor).getMainWindow();
    UserInput user (*editor);
    auto& icon = *face.newsIcon;
    EXPECT_TRUE (icon.isVisible());
    EXPECT_EQ (icon.getBounds(), juce::Rectangle<int> (1067, 0, 80, 80));

    // The download ends on its own thread; the store's and the face's timers take it over.
    auto& news = processor.newsfeed;
    ASSERT_TRUE (runMessageLoopUntil ([&] { return news.thread->downloadFinished.load(); })) << "the download never finished";
    // The news moves in two stages: the store's timer callback takes over what the thread
    // downloaded, then the face's update hands it to the icon. In the other order the badge would
    // still be empty.
    fire (news);
    face.periodicUpdate();
    ASSERT_EQ (icon.badge.count, 2) << "news taken over: " << (int) news.newsReady << ", items " << news.newsItems.size();
    EXPECT_EQ (icon.items.size(), 2);
    EXPECT_EQ (describeMenu (icon.buildNewsMenu()), "Tarnwick 2.2 is out star|Winter sale dot");
    const auto centre = UserInput::centreOf (icon, *editor);
    user.moveTo (centre);
    // Hovering starts a timer and the bubble comes when it runs out. Checking that it runs first
    // makes sure the direct call stands for something that would really happen.
    ASSERT_TRUE (icon.isTimerRunning());
    fire (icon);
    ASSERT_NE (icon.popup, nullptr);
    EXPECT_EQ (icon.popup->text, "News");

    writeSnapshot (*editor, "editor", "editor-news-badge");

    // Opening the menu and staying on the bell for 2 s counts as seeing the news.
    user.click (centre);
    EXPECT_EQ (icon.popup, nullptr) << "a click takes the bubble away";
    ASSERT_TRUE (runMessageLoopUntil ([] { return OpenMenus::topModal() != nullptr; }));
    ASSERT_TRUE (icon.isTimerRunning());
    // The same timer now serves the open menu with a longer interval. When it ends the items count
    // as seen, and the badge drops to 0 at the face's next update.
    EXPECT_EQ (icon.getTimerInterval(), 2000);
    fire (icon);
    EXPECT_TRUE (icon.menuSeen);
    face.periodicUpdate();
    EXPECT_EQ (icon.badge.count, 0);

    writeSnapshot (*editor, "editor", "editor-news-menu-open");

    // Now read, news for other products is grey and bare; ours keeps its star.
    EXPECT_EQ (describeMenu (icon.buildNewsMenu()), "Tarnwick 2.2 is out star|Winter sale grey");

    // Choosing the second entry opens its link.
    icon.handleMenuResult (2);
    // Menu results count from 1, as 0 stands for a menu closed without a choice, so 2 is the
    // second entry, the sale.
    ASSERT_EQ (opened.size(), 1);
    EXPECT_TRUE (opened[0].startsWith ("https://quorvance.example/sale"));

    juce::PopupMenu::dismissAllActiveMenus();
    runPendingMessages();
    // The replaced opener refers to a list on this function's stack and the setting outlives the
    // test, so it has to be put back here.
    WebLinks::opener() = [] (const juce::URL& url) { url.launchInDefaultBrowser(); };
}

TEST_F (EditorFixture, PresetMenuListsTheBankAndThePresetTreeAndIgnoresKeys)
{
    // Saved out of order and with numbers that plain text sorting would put wrong: by characters
    // "10 Fuzz" comes before "2 Lead". The menu has to list 1, 2, 10 and leave out the text file.
    savePresetWithTone ("2 Lead", 0.2f);
    savePresetWithTone ("10 Fuzz", 0.8f);
    savePresetWithTone ("1 Clean", 0.1f);
    presets.getChildFile ("notes.txt").replaceWithText ("not a preset");
    open();
    runPendingMessages();
    EXPECT_EQ (face().presetMenu.getText(), "1 Clean");

    // Keys do nothing to the menu.
    face().presetMenu.setWantsKeyboardFocus (true);
    face().presetMenu.grabKeyboardFocus();
    user->key (juce::KeyPress (juce::KeyPress::downKey));
    user->key (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (face().presetMenu.getText(), "1 Clean");

    user->click (at (face().presetMenu));
    ASSERT_TRUE (runMessageLoopUntil ([] { return OpenMenus::topModal() != nullptr; }));
    EXPECT_EQ (OpenMenus::texts (*OpenMenus::topModal()), "Tarnwick Factory|1 Clean|2 Lead|10 Fuzz|Open presets folder");

    // The bank's sub-menu, one sub-menu per circuit type, opens beside the menu as the pointer
    // rests on its entry.
    auto* menus = OpenMenus::topModal()->getParentComponent();
    ASSERT_NE (menus, nullptr) << "the menu lies inside the face";
    // The sub-menu appears as one more child of the component that holds the open menu, so the
    // number of children beforehand is the measure for its arrival.
    const auto windows = menus->getNumChildComponents();
    for (auto* entry : OpenMenus::entries (*OpenMenus::topModal()))
        if (entry->getTitle() == "Tarnwick Factory")
            user->moveTo (editor->getLocalPoint (&entry->getComponent(), entry->getComponent().getLocalBounds().getCentre()).toFloat());
    EXPECT_TRUE (runMessageLoopUntil ([&] { return menus->getNumChildComponents() > windows; }))
        << "the sub-menu did not open beside the menu's " << windows << " neighbours";
    screenshot (*editor, "editor-factory-menu-open");
    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE (runMessageLoopUntil ([] { return OpenMenus::topModal() == nullptr; }));
    user->click (at (face().presetMenu));
    ASSERT_TRUE (runMessageLoopUntil ([] { return OpenMenus::topModal() != nullptr; }));

    ASSERT_TRUE (OpenMenus::press (*OpenMenus::topModal(), "10 Fuzz"));
    EXPECT_TRUE (runMessageLoopUntil ([&] { return processor.currentPresetName == "10 Fuzz"; }));
    EXPECT_FLOAT_EQ (processor.toneParam->getValue(), 0.8f);
    EXPECT_EQ (face().presetMenu.getText(), "10 Fuzz");

    // "Open presets folder" makes the folder when it is missing, and opens it.
    presets.deleteRecursively();
    juce::File opened;
    // Replaced so that the folder is recorded and no file browser starts on the test machine. The
    // folder was deleted just before, so the handler has to create it before passing it on.
    face().presetMenu.openFolder = [&] (const juce::File& f) { opened = f; };
    face().presetMenu.handlePopupResult (quorvance::VK_PresetMenu::openFolderItem);
    EXPECT_TRUE (presets.isDirectory());
    EXPECT_EQ (opened, presets);
}

TEST_F (EditorFixture, ClosingTheEditorWithMenusAndBubblesOpenLeavesNothingBehind)
{
    open();
    user->moveTo (at (*face().saveButton));
    fire (*face().saveButton);
    ASSERT_NE (face().saveButton->popup, nullptr);
    face().circuitMenu.showPopup();
    ASSERT_TRUE (runMessageLoopUntil ([] { return OpenMenus::topModal() != nullptr; }));

    // The host closes the window as it is.
    user.reset();
    // The fixture's close() would dismiss the menus first and hide what this test looks for. The
    // editor is destroyed with a menu and a bubble open, and taking both down is left to its own
    // destructors.
    editor.reset();
    EXPECT_TRUE (runMessageLoopUntil ([] { return OpenMenus::topModal() == nullptr; })) << "the menu goes with the editor";
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), 0);

    // A new editor on the same processor works as before.
    open();
    tick();
    EXPECT_EQ (editor->getWidth(), 700);
}

//==============================================================================
// Undo and redo, the A | B slots, fine adjustment and the marks of the face.

namespace
{
// What an edit can change: the controls, the preset, the other slot.
struct SessionPicture
{
    std::array<float, EditSession::numValues> live, other;
    juce::String presetName;
    int shown;

    // Exact comparison of floats is right here: undo and redo must put back the stored values
    // themselves, not something close to them.
    bool operator== (const SessionPicture& o) const { return live == o.live && other == o.other && presetName == o.presetName && shown == o.shown; }
};

SessionPicture pictureOf (const TarnwickAudioProcessor& p)
{
    const auto state = p.edits.capture();
    return { state.live.values, state.other.values, state.live.presetName, state.shown };
}
} // namespace

class EditorEditFixture : public EditorFixture
{
protected:
    // A blank spot of the face, left of the pedal: a click there gives the face the focus.
    juce::Point<float> blankSpot() const { return editor->getLocalPoint (&face(), juce::Point<float> (300.0f, 600.0f)); }

    // A negative distance drags downwards: subtracting -30 from y moves the pointer 30 pixels down
    // and lowers the value.
    void turn (juce::Component& knob, float upwards)
    {
        user->press (at (knob));
        user->dragTo (at (knob) - juce::Point<float> (0.0f, upwards));
        user->release (at (knob) - juce::Point<float> (0.0f, upwards));
    }

    // Undo or redo by one of the ways a user has: the button, or a key (focus on the face).
    void undo (int way)
    {
        if (way == 0)
            user->click (at (*face().undoButton));
        else
        {
            // The key goes to whichever component has the focus, so the face is clicked first, at
            // a spot with no control so that the click is not an edit itself.
            user->click (blankSpot());
            user->key (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0));
        }
    }

    void redo (int way)
    {
        if (way == 0)
            user->click (at (*face().redoButton));
        else
        {
            user->click (blankSpot());
            // Way 1 is the shifted Z and the remaining way, 2, is Y. commandModifier stands for
            // the command key on macOS and the control key elsewhere.
            user->key (way == 1 ? juce::KeyPress ('z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0)
                                : juce::KeyPress ('y', juce::ModifierKeys::commandModifier, 0));
        }
    }
};

TEST_F (EditorEditFixture, EveryKindOfEditUndoesAndRedoesByButtonsAndKeys)
{
    savePresetWithTone ("Saved", 0.35f);
    open();
    tick();

    struct Case
    {
        const char* edit;
        std::function<void()> make;
    };

    const Case cases[] = {
        { "a knob gesture", [&] { turn (*face().toneKnob, 40.0f); } },
        { "a colour knob gesture", [&] { turn (*face().mixKnob, -30.0f); } },
        { "a footswitch click", [&] { user->click (at (*face().footswitch)); } },
        { "an HQ click", [&] { user->click (at (*face().hqButton)); } },
        { "a circuit change", [&] { face().circuitMenu.setSelectedId (5, juce::sendNotificationSync); } },
        { "a preset load", [&] { face().loadPresetAt (3); } },
        { "randomise", [&] { user->click (at (*face().randButton)); } },
        { "reset",
          [&]
          {
              face().loadPresetAt (face().presetMenu.list.indexOf (presets.getChildFile ("Saved.qvp").getFullPathName()));
              // The preset's tone is 0.35, so 0.9 gives the reset something to change. It is set
              // outside a recorded edit, which means undoing the reset must return to 0.9 and not
              // to the loaded preset.
              processor.toneParam->setValueNotifyingHost (0.9f);
              processor.settings->presetModified = true;
              user->click (at (*face().resetButton));
              ASSERT_TRUE (answerMessageBox ("OK"));
          } },
        { "copying A to B",
          [&]
          {
              // Makes the two slots differ. Copying one onto an equal one would change nothing and
              // so add no step to undo.
              processor.toneParam->setValueNotifyingHost (0.61f);
              user->click (at (*face().copyButton));
          } },
    };

    HostSide host;
    processor.addListener (&host);
    // Rotates the controls from case to case. Case 0 undoes and redoes by button, then undoes by
    // key; case 1 starts with the key and redoes with the shifted Z; case 2 redoes with Y.
    int way = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.edit);
        c.make();
        tick();
        const auto after = pictureOf (processor);
        ASSERT_TRUE (face().undoButton->isEnabled());

        // The step before the edit: what undo must bring back. (Cases that set values directly
        // before their command are restored to just before the command.)
        host.changes.clearQuick();
        host.gestures.clearQuick();
        undo (way % 2);
        tick();
        const auto undone = pictureOf (processor);
        EXPECT_FALSE (undone == after);
        EXPECT_TRUE (face().redoButton->isEnabled());

        // Undo reaches the host as edits with gestures, as a knob turn does.
        for (auto index : host.changes)
        {
            // Undoing a copy to the hidden slot moves no live parameter, so for that case there is
            // nothing to go through here.
            EXPECT_TRUE (host.gestures.contains (index)) << index;
        }

        redo (way % 3);
        tick();
        EXPECT_TRUE (pictureOf (processor) == after);
        undo ((way + 1) % 2);
        tick();
        EXPECT_TRUE (pictureOf (processor) == undone);
        // Ends with the edit in force and nothing left to redo, so the next case starts from a
        // settled history.
        redo (0);
        tick();
        EXPECT_TRUE (pictureOf (processor) == after);
        EXPECT_FALSE (face().redoButton->isEnabled());
        ++way;
    }

    processor.removeListener (&host);

    // Host automation is not a step: undo passes over it to the last edit and leaves it be.
    const auto depth = processor.edits.undoDepth();
    processor.levelParam->setValueNotifyingHost (0.123f);
    tick();
    // The step undone next is the copy made by the last case. It touches just the hidden slot, so
    // the level must keep the value the host wrote.
    EXPECT_EQ (processor.edits.undoDepth(), depth);
    undo (0);
    EXPECT_EQ (processor.levelParam->getValue(), 0.123f);
}

TEST_F (EditorEditFixture, CompareSwitchFlipsBetweenSlotsAndCopyCopiesTheShownOne)
{
    open();
    processor.toneParam->setValueNotifyingHost (0.2f);
    tick();
    auto& compare = *face().compareSwitch;
    EXPECT_EQ (compare.getShownSlot(), 0);
    EXPECT_EQ (face().copyButton->getButtonText(), "COPY A TO B");

    user->click (at (compare));
    tick();
    EXPECT_EQ (processor.edits.shownSlot(), 1);
    EXPECT_EQ (compare.getShownSlot(), 1);
    EXPECT_EQ (face().copyButton->getButtonText(), "COPY B TO A");
    // B starts with A's 0.2, so the turn gives the two slots different tones. Without it, the
    // switch back to A could not show that the sounds were swapped.
    turn (*face().toneKnob, 50.0f);
    const auto toneB = processor.toneParam->getValue();
    EXPECT_GT (toneB, 0.2f);

    user->click (at (compare));
    tick();
    EXPECT_EQ (processor.toneParam->getValue(), 0.2f);
    EXPECT_EQ (face().toneKnob->getValue(), (double) 0.2f);

    // Copy A over B; B then sounds as A.
    user->click (at (*face().copyButton));
    user->click (at (compare));
    tick();
    EXPECT_EQ (processor.toneParam->getValue(), 0.2f);

    // A host restore brings the shown slot it saved.
    juce::MemoryBlock chunk;
    // Taken while B is shown. The switch to A that follows makes the restore visible: the compare
    // switch has to jump back to B by itself.
    processor.getStateInformation (chunk);
    user->click (at (compare));
    tick();
    EXPECT_EQ (compare.getShownSlot(), 0);
    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
    tick();
    EXPECT_EQ (compare.getShownSlot(), 1);
}

TEST_F (EditorEditFixture, ShiftTurnsKnobsAtATenthOfTheSpeed)
{
    open();
    tick();

    // The knob's own handlers, with the modifier keys held as the events say: a display without
    // a keyboard cannot hold shift for the events it sends itself.
    // Each event at a time of its own: a slider takes two wheel events of one time for one.
    juce::int64 clock = juce::Time::currentTimeMillis();
    // Builds a mouse event by hand. The press position is fixed at the knob's centre, so a drag's
    // distance is measured from there, and the clock advances a millisecond for each event.
    const auto event = [&clock] (juce::Component& knob, juce::Point<float> position, juce::ModifierKeys keys)
    {
        const auto now = juce::Time (++clock);
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, keys, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &knob, &knob, now,
                                 knob.getLocalBounds().getCentre().toFloat(), now, 1, true);
    };

    // The two knobs are of different classes, a large one and a small coloured one, so the fine
    // adjustment is checked in both.
    for (auto* knob : { static_cast<juce::Slider*> (face().toneKnob.get()), static_cast<juce::Slider*> (face().gateKnob.get()) })
    {
        SCOPED_TRACE (knob->getName());
        const auto centre = knob->getLocalBounds().getCentre().toFloat();
        const auto moved = [&] (juce::ModifierKeys keys, bool byWheel)
        {
            // Each measurement starts from the middle, so neither direction runs into the end of
            // the range, which would cut the distance short and spoil the ratio.
            knob->setValue (0.5, juce::sendNotificationSync);

            if (byWheel)
            {
                juce::MouseWheelDetails wheel {};
                wheel.deltaY = 0.25f;
                knob->mouseWheelMove (event (*knob, centre, keys), wheel);
            }
            else
            {
                const auto pressed = keys.withFlags (juce::ModifierKeys::leftButtonModifier);
                knob->mouseDown (event (*knob, centre, pressed));
                for (int step = 1; step <= 6; ++step)
                    knob->mouseDrag (event (*knob, centre - juce::Point<float> (0.0f, 10.0f * (float) step), pressed));
                knob->mouseUp (event (*knob, centre - juce::Point<float> (0.0f, 60.0f), keys));
            }

            return knob->getValue() - 0.5;
        };

        for (auto byWheel : { false, true })
        {
            const auto normal = moved ({}, byWheel);
            const auto fine = moved (juce::ModifierKeys::shiftModifier, byWheel);
            EXPECT_GT (normal, 0.0) << (byWheel ? "wheel" : "drag");
            // The tolerance scales with the movement: if the normal turn gives 0.25, the fine one
            // must lie within 0.005 of 0.025.
            EXPECT_NEAR (fine, normal * 0.1, std::abs (normal) * 0.02) << (byWheel ? "wheel" : "drag");
        }

        // Shift let go in the middle of a drag: the knob goes on from where it is, at full speed.
        knob->setValue (0.5, juce::sendNotificationSync);
        const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
        knob->mouseDown (event (*knob, centre, left.withFlags (juce::ModifierKeys::shiftModifier)));
        knob->mouseDrag (event (*knob, centre - juce::Point<float> (0.0f, 50.0f), left.withFlags (juce::ModifierKeys::shiftModifier)));
        const auto afterFine = knob->getValue();
        knob->mouseDrag (event (*knob, centre - juce::Point<float> (0.0f, 60.0f), left));
        knob->mouseUp (event (*knob, centre - juce::Point<float> (0.0f, 60.0f), {}));
        // Fifty pixels at a tenth of the speed equal five at full speed, and the last drag adds
        // ten pixels at full speed. So the fine part must be half of the second part, which is
        // what 0.1 x 5 says. A knob that jumped when shift was let go would break this.
        EXPECT_NEAR (afterFine - 0.5, 0.1 * (knob->getValue() - afterFine) * 5.0, 1.0e-6);
    }
}

TEST_F (EditorEditFixture, HoveredColourKnobsShowTheirValueInTheirCaption)
{
    open();
    tick();
    const std::tuple<quorvance::VK_ColorKnob*, VK_ResizableLabel*, VK_FloatParameterBase*, const char*> knobs[] = {
        { face().gateKnob.get(), &face().gateLabel, processor.compParam, "GATE" },
        { face().inputKnob.get(), &face().inLabel, processor.inputGainParam, "IN" },
        { face().outputKnob.get(), &face().outLabel, processor.outputGainParam, "OUT" },
        { face().mixKnob.get(), &face().mixLabel, processor.mixParam, "MIX" },
    };

    for (const auto& [knob, caption, parameter, name] : knobs)
    {
        SCOPED_TRACE (name);
        // Hovering alone is enough to show the value; no button is pressed and no wheel turned.
        // The tick after each move is what rewrites the caption.
        user->moveTo (at (*knob));
        tick();
        EXPECT_EQ (caption->getText(), parameter->getText (parameter->getValue(), 2));
        user->moveTo (blankSpot());
        tick();
        EXPECT_EQ (caption->getText(), name);
    }
}

TEST_F (EditorEditFixture, LockedControlsCarryAPadlockAndTheSizeMenuTicksTheSize)
{
    open();
    tick();
    auto& tone = *face().toneKnob;
    auto& gate = *face().gateKnob;
    // Taken before the lock as the reference for the pixel comparison further down.
    const auto unlockedTone = tone.createComponentSnapshot (tone.getLocalBounds());
    processor.toneParam->isLocked = true;
    processor.compParam->isLocked = true;
    tick();
    EXPECT_TRUE (tone.lockMark.shown);
    EXPECT_TRUE (gate.lockMark.shown);
    EXPECT_FALSE (face().driveKnob->lockMark.shown);

    // The padlock is drawn in the knob's top right corner.
    const auto lockedTone = tone.createComponentSnapshot (tone.getLocalBounds());
    int differing = 0;
    // Compares the 30 x 30 pixels in the top right corner, 900 in total. More than 40 must differ,
    // which leaves room for changes in how the mark is drawn.
    for (int y = 0; y < 30; ++y)
        for (int x = tone.getWidth() - 30; x < tone.getWidth(); ++x)
            differing += lockedTone.getPixelAt (x, y) != unlockedTone.getPixelAt (x, y) ? 1 : 0;
    EXPECT_GT (differing, 40);

    // Randomise leaves the locked ones and says so by their marks.
    const auto toneBefore = processor.toneParam->getValue();
    user->click (at (*face().randButton));
    EXPECT_EQ (processor.toneParam->getValue(), toneBefore);

    struct Case
    {
        // A ticked value of 0 means that no entry may be ticked. The 600 x 463 case has the face's
        // proportions, as 600 x 1080 / 1400 is 462.9, but matches none of the sizes on offer.
        int width, height, ticked;
    };

    for (auto c : { Case { 466, 360, VK_Plugin_Window::smallSizeItem }, Case { 700, 540, VK_Plugin_Window::defaultSizeItem },
                    Case { 1050, 810, VK_Plugin_Window::bigSizeItem }, Case { 600, 463, 0 } })
    {
        SCOPED_TRACE (c.width);
        editor->setSize (c.width, c.height);
        face().tickCurrentSize();
        juce::Array<int> ticked;
        // The second argument makes the iterator enter sub-menus, so a size entry is found at
        // whatever depth the logo menu keeps it.
        for (juce::PopupMenu::MenuItemIterator it (*face().logoMenu.getRootMenu(), true); it.next();)
            if (it.getItem().isTicked)
                ticked.add (it.getItem().itemID);
        EXPECT_EQ (ticked, c.ticked != 0 ? juce::Array<int> ({ c.ticked }) : juce::Array<int>());

        // The new controls as they look at this size, with a lock mark and a hovered caption.
        if (c.ticked != 0)
        {
            user->moveTo (at (*face().mixKnob));
            tick();
            screenshot (*editor, "editor-edit-controls-" + juce::String (c.width) + "x" + juce::String (c.height));
        }
    }
}

// Delete's and Reset's confirmations open centred on the face, at every size and shape of the
// editor, over the face rather than its bottom row of controls.
TEST_F (EditorFixture, ConfirmationsOpenCentredOnTheFace)
{
    savePresetWithTone ("Keeper", 0.4f);
    open();
    // A preset of the user's has to be current, since the delete button is disabled for the
    // factory ones and the click below would then open nothing.
    face().loadPresetAt (PresetList::firstUserIndex());
    tick();

    const std::pair<const char*, juce::Button*> confirmations[] = { { "delete", face().delButton.get() }, { "reset", face().resetButton.get() } };

    for (const auto size : { juce::Point<int> (466, 360), juce::Point<int> (700, 540), juce::Point<int> (1050, 810), juce::Point<int> (900, 540) })
    {
        editor->setSize (size.x, size.y);

        for (const auto& [name, button] : confirmations)
        {
            const auto what = juce::String (name) + " at " + juce::String (size.x) + " x " + juce::String (size.y);
            user->click (at (*button));
            ASSERT_TRUE (runMessageLoopUntil ([] { return dynamic_cast<juce::AlertWindow*> (OpenMenus::topModal()) != nullptr; })) << what;
            auto* alert = OpenMenus::topModal();
            // The face carries a scaling transform, so its area is converted to the editor's
            // coordinates before it is compared with the alert's. At 900 x 540 the editor is wider
            // than the face's shape, which tells centring on the face from sitting on its lower
            // row.
            const auto faceCentre = editor->getLocalArea (&face(), face().getLocalBounds()).getCentre();

            EXPECT_EQ (alert->getParentComponent(), editor.get()) << what;
            EXPECT_LE (alert->getBounds().getCentre().getDistanceFrom (faceCentre), 2)
                << what << ": the alert lies at " << alert->getBounds().toString();
            if (size.x == 700)
                screenshot (*editor, juce::String ("editor-confirm-") + name);

            // Cancelling leaves the preset and its button as they were, which the next size and
            // the final check on the file rely on.
            ASSERT_TRUE (answerMessageBox ("Cancel")) << what;
        }
    }

    EXPECT_TRUE (presets.getChildFile ("Keeper.qvp").existsAsFile()) << "cancelled";
}

TEST_F (EditorEditFixture, AlertsOpenInsideTheEditorInFrontOfTheFace)
{
    open();
    tick();
    face().tell ("Preset not saved", "Something failed.");
    ASSERT_TRUE (runMessageLoopUntil ([] { return dynamic_cast<juce::AlertWindow*> (OpenMenus::topModal()) != nullptr; }));
    auto* alert = OpenMenus::topModal();
    EXPECT_EQ (alert->getParentComponent(), editor.get());
    EXPECT_FALSE (alert->isOnDesktop());
    EXPECT_TRUE (editor->getLocalBounds().contains (alert->getBounds()));
    // The last child is painted on top, so the highest index means nothing covers the alert.
    EXPECT_EQ (editor->getIndexOfChildComponent (alert), editor->getNumChildComponents() - 1) << "in front of everything else";
    screenshot (*editor, "editor-alert-inside");
    ASSERT_TRUE (answerMessageBox ("OK"));

    // The framework's save dialog, when no desktop one is installed, and its question before
    // overwriting a file open inside the editor too, the question in front of the dialog.
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "a desktop file dialog is installed";

    // The smallest size in the menu is the hardest for the dialog, which has to fit inside the
    // editor completely.
    editor->setSize (466, 360);
    savePresetWithTone ("Existing", 0.4f);
    processor.currentPresetName = "Existing";
    face().askForPresetFileToSave();
    juce::FileChooserDialogBox* dialog = nullptr;
    const auto dialogShown = [&]
    {
        // The dialog is looked for among the editor's own children, so finding it there also
        // proves that it did not open as a window on the desktop.
        for (auto* child : editor->getChildren())
            if (auto* box = dynamic_cast<juce::FileChooserDialogBox*> (child))
                dialog = box;
        return dialog != nullptr;
    };
    ASSERT_TRUE (runMessageLoopUntil (dialogShown)) << "no save dialog in the editor";
    EXPECT_TRUE (editor->getLocalBounds().contains (dialog->getBounds()));

    juce::TextButton* ok = nullptr;
    // A std::function, because the search calls itself by name to go down through nested
    // components. The button is told from others by its text.
    std::function<void (juce::Component&)> find = [&] (juce::Component& c)
    {
        for (auto* child : c.getChildren())
        {
            if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == "Save")
                ok = button;
            find (*child);
        }
    };
    find (*dialog);
    ASSERT_NE (ok, nullptr);
    ok->triggerClick();
    ASSERT_TRUE (runMessageLoopUntil ([] { return dynamic_cast<juce::AlertWindow*> (OpenMenus::topModal()) != nullptr; }));
    auto* question = OpenMenus::topModal();
    EXPECT_EQ (question->getParentComponent(), editor.get());
    EXPECT_GT (editor->getIndexOfChildComponent (question), editor->getIndexOfChildComponent (dialog));
    screenshot (*editor, "editor-overwrite-question-inside");

    // The helper for message boxes waits until nothing modal is left, which cannot happen here,
    // since the save dialog stays open beneath the question. So Cancel is pressed directly, and
    // the wait below is for the dialog to be on top again.
    for (auto* child : question->getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == "Cancel")
            button->triggerClick();

    EXPECT_TRUE (runMessageLoopUntil ([dialog] { return OpenMenus::topModal() == dialog; })) << "back to the dialog";
    // Result 0 ends the dialog without a choice, and running the messages lets its callback finish
    // before the test's objects go.
    dialog->exitModalState (0);
    runPendingMessages();
}

TEST_F (EditorEditFixture, ASizeOfAnotherShapeShowsTheWholeFaceCentredOnItsGround)
{
    open();

    struct Case
    {
        int width, height;
    };

    // What a host may force on the editor: wider, taller, or below the limits.
    for (auto c : { Case { 900, 540 }, Case { 700, 800 }, Case { 300, 300 } })
    {
        SCOPED_TRACE (juce::String (c.width) + "x" + juce::String (c.height));
        editor->setBounds (0, 0, c.width, c.height);
        // Makes sure the forced size was taken as given. If the editor's limits had corrected it,
        // the checks below would be made for another size.
        ASSERT_EQ (editor->getWidth(), c.width);
        const auto shown = face().getBoundsInParent();
        // The tighter side decides. At 900 x 540 the factors are 0.643 and 0.5, so the face is 700
        // wide with 100 pixels of ground on either side. At 300 x 300 the width decides with
        // 0.214, giving a face about 231 high.
        const auto scale = juce::jmin ((float) c.width / 1400.0f, (float) c.height / 1080.0f);
        EXPECT_TRUE (editor->getLocalBounds().contains (shown)) << shown.toString();
        EXPECT_NEAR (shown.getWidth(), 1400.0f * scale, 1.0f);
        EXPECT_NEAR (shown.getCentreX(), c.width / 2, 1);
        EXPECT_NEAR (shown.getCentreY(), c.height / 2, 1);

        const auto image = writeSnapshot (*editor, "editor", "editor-forced-" + juce::String (c.width) + "x" + juce::String (c.height));
        // In these three shapes both points lie beside or beyond the face, so an alpha of 255
        // shows that the editor paints the ground around it.
        for (auto corner : { juce::Point<int> (1, 1), juce::Point<int> (c.width - 2, c.height - 2) })
            EXPECT_EQ (image.getPixelAt (corner.x, corner.y).getAlpha(), 255) << "no blank margin";
    }
}
