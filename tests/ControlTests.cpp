/*
 * Drives the plug-in's controls with simulated mouse and key input inside a window, then checks
 * their state, their notifications and the pixels they draw. Each fixture adds its controls to the
 * shared window from ControlsFixture, and the tests act through a UserInput made for that window,
 * in window coordinates. Results that arrive through the message loop are waited for, while time
 * is moved by hand: one test fires a button's timer, others advance a clock that the level source
 * reads. Drawing is judged from snapshots by alpha, colour and row, so expected numbers follow
 * from the bounds and colours set in the fixtures. Listeners and the meter's look and feel are
 * detached in the fixture destructors.
 */
#include "GUI/Controls/EmbeddedFonts.h"
#include "GUI/Controls/VK_Animation.h"
#include "GUI/Controls/VK_ComboBox.h"
#include "GUI/Controls/VK_ImageButton.h"
#include "GUI/Controls/VK_ResizableLabel.h"
#include "GUI/Controls/VK_ScaledImage.h"
#include "GUI/Controls/VK_TextButton.h"
#include "GUI/VK_Plugin_Window.h"
#include "foleys/LevelMeterLookAndFeel.h"
#include "support/ControlsFixture.h"

#include <atomic>

#include <BinaryData.h>

namespace
{
// The highest alpha of any pixel in a picture: how strongly something was drawn.
int strongestAlpha (const juce::Image& image)
{
    // Starts at 0, so an empty or fully transparent picture gives 0; one opaque pixel is enough to
    // give 255.
    int alpha = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            alpha = std::max (alpha, (int) image.getPixelAt (x, y).getAlpha());

    return alpha;
}

// Ink means a pixel more than half opaque, so faint edges do not count. The row range excludes
// toRow, and an empty range gives false.
bool hasInkInRows (const juce::Image& image, int fromRow, int toRow)
{
    for (int y = fromRow; y < toRow; ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 128)
                return true;

    return false;
}

// The order matters: item ids are handed out by position, so "Default" becomes 1, "Fuzz" 4 and
// "Vintage" 8. Tests rely on those ids and on there being eight names.
juce::StringArray circuitNames() { return { "Default", "Distortion", "Overdrive", "Fuzz", "Crunch", "Modern", "Bass", "Vintage" }; }
} // namespace

//==============================================================================
class ComboBoxFixture : public ControlsFixture
{
protected:
    ComboBoxFixture()
    {
        window.addAndMakeVisible (circuitMenu);
        // Ids start at 1 because a JUCE combo box uses 0 to mean that nothing is selected.
        circuitMenu.addItemList (circuitNames(), 1);
        circuitMenu.setBounds (200, 100, 120, 34);
        circuitMenu.addListener (&changes);
    }

    // Members are destroyed in reverse order, so the counter goes before the menu. Removing it
    // here keeps the menu from holding a dangling listener pointer in between.
    ~ComboBoxFixture() override { circuitMenu.removeListener (&changes); }

    struct ChangeCounter : juce::ComboBox::Listener
    {
        void comboBoxChanged (juce::ComboBox*) override { ++count; }
        int count = 0;
    };

    quorvance::VK_ComboBox circuitMenu { "circuitMenu" };
    ChangeCounter changes;
};

TEST_F (ComboBoxFixture, WheelStepsByItemIdWithWrapAroundAndIgnoresARepeatedEvent)
{
    UserInput user (window);
    const auto centre = UserInput::centreOf (circuitMenu, window);

    struct Step
    {
        int from;
        float deltaY;
        int to;
    };

    // Up adds one to the id and down takes one away, within 1 to 8. The middle two cases cross the
    // ends: 8 goes up to 1, and 1 goes down to 8.
    for (auto step : { Step { 7, 1.0f, 8 }, Step { 8, 1.0f, 1 }, Step { 1, -1.0f, 8 }, Step { 3, -1.0f, 2 } })
    {
        SCOPED_TRACE (step.from);
        // The starting id is set silently, so the change counter records the wheel steps and not
        // this setup.
        circuitMenu.setSelectedId (step.from, juce::dontSendNotification);
        user.wheel (centre, step.deltaY);
        EXPECT_EQ (circuitMenu.getSelectedId(), step.to);
    }

    EXPECT_TRUE (runMessageLoopUntil ([&] { return changes.count == 4; })) << "each step notifies, asynchronously";

    // A host that hands the same wheel event over twice moves the selection once.
    circuitMenu.setSelectedId (4, juce::dontSendNotification);
    // Built by hand with a fixed event time, so that both calls below carry exactly the same
    // event. The handler is called directly, without passing through the simulated input.
    const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &circuitMenu, &circuitMenu,
                                  juce::Time (123456789), {}, juce::Time (123456789), 1, false);
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 1.0f;
    circuitMenu.mouseWheelMove (event, wheel);
    circuitMenu.mouseWheelMove (event, wheel);
    // From 4, one accepted step gives 5; counting the repeat as well would give 6.
    EXPECT_EQ (circuitMenu.getSelectedId(), 5);
}

TEST_F (ComboBoxFixture, KeysDoNothing)
{
    UserInput user (window);
    circuitMenu.setSelectedId (3, juce::dontSendNotification);
    // The box needs the focus for the keys to reach it. Without it, the unchanged selection below
    // would say nothing about how the box handles them.
    circuitMenu.setWantsKeyboardFocus (true);
    circuitMenu.grabKeyboardFocus();

    // These include keys to which a stock JUCE combo box reacts: up and down change its selection,
    // and return opens its list.
    for (auto key : { juce::KeyPress::upKey, juce::KeyPress::downKey, juce::KeyPress::returnKey, juce::KeyPress::spaceKey })
        user.key (juce::KeyPress (key));

    EXPECT_EQ (circuitMenu.getSelectedId(), 3);
    EXPECT_EQ (OpenMenus::topModal(), nullptr);
}

TEST_F (ComboBoxFixture, ListOpensInsideTheWindowBelowTheBoxWithoutATick)
{
    UserInput user (window);
    // Selecting an item first gives the list something it could tick, which makes the check for
    // unticked items meaningful.
    circuitMenu.setSelectedId (7, juce::dontSendNotification);
    user.click (UserInput::centreOf (circuitMenu, window));
    // The list may open after the click has returned, so the loop runs until a modal menu exists.
    // The assertion stops the test before a null menu is used.
    ASSERT_TRUE (runMessageLoopUntil ([] { return OpenMenus::topModal() != nullptr; }));
    auto* menu = OpenMenus::topModal();
    snapshot (window, "combo-box-list");

    // The list is a child of the window and not a desktop window of its own. Its position
    // therefore shares the box's coordinates: the box's centre is at y = 100 + 17 = 117, and the
    // list must start lower.
    EXPECT_EQ (menu->getParentComponent(), &window);
    EXPECT_GT (menu->getY(), circuitMenu.getBounds().getCentreY()) << "below the box";
    EXPECT_GE (menu->getWidth(), circuitMenu.getWidth());
    const auto items = OpenMenus::entries (*menu);
    ASSERT_EQ (items.size(), 8u);

    // Equal x positions show a single column; a list broken into several columns would give later
    // items a larger x.
    for (auto* item : items)
    {
        EXPECT_FALSE (item->getCurrentState().isChecked()) << item->getTitle();
        EXPECT_EQ (item->getComponent().getHeight(), 45);
        EXPECT_EQ (item->getComponent().getX(), items.front()->getComponent().getX()) << "one column";
    }

    ASSERT_TRUE (OpenMenus::press (*menu, "Fuzz"));
    // The change callback arrives through the message loop. Waiting for a count of one also covers
    // the silent selection of 7 above, which must not have been counted.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return changes.count == 1; }));
    EXPECT_EQ (circuitMenu.getSelectedId(), 4);
    EXPECT_FALSE (circuitMenu.isPopupActive());
}

TEST_F (ComboBoxFixture, ABoxWithoutItemsOpensNoList)
{
    quorvance::VK_ComboBox empty ("logoMenu");
    window.addAndMakeVisible (empty);
    empty.setBounds (20, 20, 206, 58);
    UserInput user (window);
    user.click (UserInput::centreOf (empty, window));
    // There is no event to wait for when nothing should happen. Running the pending messages gives
    // a queued list its chance to appear before its absence is checked.
    runPendingMessages();
    EXPECT_EQ (OpenMenus::topModal(), nullptr);
    EXPECT_FALSE (empty.isPopupActive());
}

//==============================================================================
class TextButtonFixture : public ControlsFixture
{
protected:
    TextButtonFixture()
    {
        for (auto* b : { &previous, &hq })
        {
            window.addAndMakeVisible (*b);
            // The help bubble is added to this component as a child, so it is placed in the
            // window's coordinates and can extend beyond the button.
            b->popupParent = &window;
            b->helpPopupsEnabled = true;
        }

        // The character is a private-use code point, with no standard glyph of its own, so the
        // button depends on the icon font set on the next line.
        previous.setButtonText (juce::String::charToString ((juce::juce_wchar) 0xf0d9));
        previous.laf.font = EmbeddedFonts::icons (36.0f);
        previous.helpText = "Previous Preset";
        previous.setBounds (421, 12, 54, 54);

        hq.setButtonText ("HQ");
        hq.laf.font = EmbeddedFonts::bold (24.0f);
        hq.helpText = "Oversampling";
        hq.setBounds (259, 10, 54, 54);
    }

    static constexpr juce::uint32 light = 0xfff0e9de;
    VK_TextButton previous { light, light };
    // The second colour is for the on state. It has the same red, green and blue as the first but
    // alpha 0x80, so on and off can be told apart by alpha alone: 128 against 255.
    VK_TextButton hq { light, 0x80f0e9de };
};

TEST_F (TextButtonFixture, HelpBubbleAppearsAfterHalfASecondBelowTheButtonAndGoesWithThePointer)
{
    UserInput user (window);
    const auto centre = UserInput::centreOf (previous, window);

    // Resting on the button starts its half second; leaving before it ends shows nothing;
    // entering again starts the half second afresh.
    user.moveTo (centre);
    EXPECT_TRUE (previous.isTimerRunning());
    EXPECT_EQ (previous.getTimerInterval(), 500);
    user.moveTo ({ 600.0f, 400.0f });
    EXPECT_FALSE (previous.isTimerRunning());
    EXPECT_EQ (previous.popup, nullptr);
    user.moveTo (centre);
    ASSERT_TRUE (previous.isTimerRunning());

    // Fires the timer directly instead of waiting out the half second. The bubble must exist as
    // soon as this returns, and the timer must have stopped, so it runs once per visit of the
    // pointer.
    fire (previous);
    ASSERT_NE (previous.popup, nullptr);
    EXPECT_FALSE (previous.isTimerRunning());
    auto& bubble = *previous.popup;
    EXPECT_EQ (bubble.text, "Previous Preset");
    EXPECT_EQ (bubble.getParentComponent(), &window);
    // The button's bottom edge is at 12 + 54 = 66. Both bounds are relative to the window, so they
    // can be compared directly.
    EXPECT_GT (bubble.getBounds().getCentreY(), previous.getBottom());

    int width = 0, height = 0;
    // Returns the size through its two reference arguments: the width of the text in the default
    // font at height 24 plus 18 for the margins, and a fixed height for this one line.
    bubble.getContentSize (width, height);
    EXPECT_EQ (width, juce::Font (24.0f).getStringWidth ("Previous Preset") + 18);
    EXPECT_EQ (height, 38);
    snapshot (window, "text-button-help-bubble");

    user.moveTo ({ 600.0f, 400.0f });
    EXPECT_EQ (previous.popup, nullptr);
}

TEST_F (TextButtonFixture, DisabledTextIsHalfAsStrongAndOnStateUsesTheOnColour)
{
    const auto enabled = snapshot (hq, "text-button-hq-off");
    hq.setToggleState (true, juce::dontSendNotification);
    const auto on = snapshot (hq, "text-button-hq-on");
    hq.setToggleState (false, juce::dontSendNotification);
    hq.setEnabled (false);
    const auto disabled = snapshot (hq, "text-button-hq-disabled");

    // The off colour is opaque, hence 255. The on colour brings its own alpha of 128, and
    // disabling halves 255 to about 127.5; the tolerance of 2 absorbs rounding.
    EXPECT_EQ (strongestAlpha (enabled), 255);
    EXPECT_NEAR (strongestAlpha (on), 128, 2);
    EXPECT_NEAR (strongestAlpha (disabled), 128, 2);
}

TEST_F (TextButtonFixture, DestroyedWhileItsBubbleShowsTakesTheBubbleWithIt)
{
    auto button = std::make_unique<VK_TextButton> (light, light);
    window.addAndMakeVisible (*button);
    button->setBounds (600, 12, 54, 54);
    button->popupParent = &window;
    button->helpPopupsEnabled = true;
    button->helpText = "Delete Preset";
    // Counted after the button was added but before its bubble exists. Destroying the button must
    // remove both, leaving one fewer than this; a bubble left behind would bring the count back to
    // the same number.
    const auto children = window.getNumChildComponents();

    UserInput user (window);
    user.moveTo (UserInput::centreOf (*button, window));
    fire (*button);
    ASSERT_NE (button->popup, nullptr);
    button.reset();
    EXPECT_EQ (window.getNumChildComponents(), children - 1);
}

//==============================================================================
class FaceControlsFixture : public ControlsFixture
{
protected:
    // Records what reaches the component behind the controls.
    struct Surface : juce::Component
    {
        // JUCE components pass wheel events they do not handle to their parent. As the controls
        // are children of this surface, the counter shows whether one of them let an event
        // through.
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++wheelEvents; }
        int wheelEvents = 0;
    };

    struct ClickCounter : juce::Button::Listener
    {
        void buttonClicked (juce::Button*) override { ++clicks; }
        int clicks = 0;
    };

    FaceControlsFixture()
    {
        window.addAndMakeVisible (surface);
        surface.setBounds (window.getLocalBounds());

        const auto up = juce::ImageCache::getFromMemory (BinaryData::footswitchup_png, BinaryData::footswitchup_pngSize);
        const auto down = juce::ImageCache::getFromMemory (BinaryData::footswitchdown_png, BinaryData::footswitchdown_pngSize);
        // The first argument makes the button take the size of its image, so the halving below
        // starts from the picture's full size. The empty image in the middle leaves the hover
        // state without a picture of its own.
        footswitch.setImages (true, true, true, up, 1.0f, {}, {}, 1.0f, {}, down, 1.0f, {}, 0.0f);
        footswitch.setTopLeftPosition (0, 0);
        footswitch.setSize (footswitch.getWidth() / 2, footswitch.getHeight() / 2);
        footswitch.addListener (&clicks);
        surface.addAndMakeVisible (footswitch);

        led.setRange (0.0, 1.0);
        led.setBounds (400, 40, 29, 31);
        surface.addAndMakeVisible (led);
    }

    // The counter is declared last and so destroyed first; it has to be removed while the
    // footswitch and the counter both still exist.
    ~FaceControlsFixture() override { footswitch.removeListener (&clicks); }

    Surface surface;
    quorvance::VK_ImageButton footswitch { processor.powerParam };
    VK_Animation led { juce::ImageCache::getFromMemory (BinaryData::led_png, BinaryData::led_pngSize), 2, false };
    ClickCounter clicks;
};

TEST_F (FaceControlsFixture, FootswitchIgnoresTheWheelAndPressesOnAnyButton)
{
    UserInput user (window);
    const auto centre = UserInput::centreOf (footswitch, window);

    user.wheel (centre, 1.0f);
    user.wheel (centre, -1.0f);
    EXPECT_EQ (clicks.clicks, 0);
    EXPECT_EQ (surface.wheelEvents, 0) << "nothing behind the footswitch scrolls";

    user.click (centre);
    user.rightClick (centre);
    // One left and one right click, each counted as a press. The wheel turns above added none.
    EXPECT_EQ (clicks.clicks, 2);
    EXPECT_EQ (OpenMenus::topModal(), nullptr) << "the footswitch opens no lock menu";

    // A counter-check away from the controls: it shows that the surface can receive wheel events,
    // so the zero above comes from the footswitch holding them back.
    user.wheel ({ 600.0f, 400.0f }, 1.0f);
    EXPECT_EQ (surface.wheelEvents, 1) << "the surface itself does hear the wheel";
}

TEST_F (FaceControlsFixture, LedShowsTheLitFrameBelowFullValueAndTheMouseCannotMoveIt)
{
    const auto strip = juce::ImageCache::getFromMemory (BinaryData::led_png, BinaryData::led_pngSize);
    ASSERT_EQ (led.getFilmStrip().frameHeight, 31);

    // At 0.99 the first frame still shows, where rounding to the nearest frame would already pick
    // the second. The change comes at exactly 1.0.
    for (auto [value, frame] : { std::pair { 0.0, 0 }, { 0.99, 0 }, { 1.0, 1 } })
    {
        SCOPED_TRACE (value);
        led.setValue (value, juce::dontSendNotification);
        const auto drawn = snapshot (led, "led-" + juce::String (value, 2));
        // Compares the centre of the 29 by 31 control with the same spot in the strip, whose
        // frames lie below each other: row 15 for frame 0, row 31 + 15 = 46 for frame 1.
        EXPECT_EQ (drawn.getPixelAt (14, 15), strip.getPixelAt (14, frame * 31 + 15));
    }

    UserInput user (window);
    const auto centre = UserInput::centreOf (led, window);
    // Starts at the minimum so that an upward drag or wheel turn would show; at the maximum it
    // would be clamped and go unnoticed.
    led.setValue (0.0, juce::dontSendNotification);
    user.press (centre);
    user.dragTo (centre - juce::Point<float> (0.0f, 40.0f));
    user.release (centre - juce::Point<float> (0.0f, 40.0f));
    user.wheel (centre, 1.0f);
    user.doubleClick (centre);
    EXPECT_EQ (led.getValue(), 0.0);
}

TEST_F (FaceControlsFixture, ScaledImageDrawsItsPictureAtItsScale)
{
    quorvance::VK_ScaledImage pedal;
    pedal.image = juce::ImageCache::getFromMemory (BinaryData::pedal_png, BinaryData::pedal_pngSize);
    pedal.scale = 0.5f;
    // The component keeps the picture's full size while the scale is a half, so the drawing should
    // fill its upper half and leave the rest empty. The two rows on either side of the middle are
    // left out because scaling can blur the edge.
    pedal.setSize (pedal.image.getWidth(), pedal.image.getHeight());
    const auto drawn = snapshot (pedal, "scaled-image-half");
    EXPECT_TRUE (hasInkInRows (drawn, 0, pedal.getHeight() / 2 - 2));
    EXPECT_FALSE (hasInkInRows (drawn, pedal.getHeight() / 2 + 2, pedal.getHeight()));
}

TEST_F (FaceControlsFixture, CaptionTooLongForOneLineWrapsOntoASecond)
{
    VK_ResizableLabel caption ({}, "GAIN");
    caption.setJustificationType (juce::Justification::centred);
    caption.setColour (juce::Label::textColourId, juce::Colour (0xfff0e9de));
    caption.setFont (EmbeddedFonts::regular (24.0f));
    caption.setSize (110, 60);
    EXPECT_FALSE (hasInkInRows (snapshot (caption, "label-short"), 0, 16)) << "one line, centred";

    caption.setText ("NOISE GATE THRESHOLD", juce::dontSendNotification);
    const auto drawn = snapshot (caption, "label-wrapped");
    EXPECT_TRUE (hasInkInRows (drawn, 0, 28));
    EXPECT_TRUE (hasInkInRows (drawn, 32, 60));
}

//==============================================================================
using LookAndFeelFixture = ControlsFixture;

TEST_F (LookAndFeelFixture, LabelFontsFollowTheComponentName)
{
    struct Case
    {
        const char* name;
        bool bold;
        float height;
    };

    // Names with an entry of their own get a particular weight or height. An unknown name and an
    // empty one both end up with bold at 24.
    for (auto c : { Case { "presetMenu", false, 28.0f }, Case { "pluginVersion", false, 18.0f }, Case { "circuitMenu", true, 20.0f },
                    Case { "about_title", true, 24.0f }, Case { "about_contentBox", false, 20.0f }, Case { "about_footerLabel", false, 20.0f },
                    Case { "", true, 24.0f }, Case { "anything", true, 24.0f } })
    {
        SCOPED_TRACE (c.name);
        juce::Label label (c.name);
        label.setFont (juce::Font (20.0f)); // what a window sets is not what is drawn
        const auto font = lookAndFeel.getLabelFont (label);
        EXPECT_EQ (font.getHeight(), c.height);
        // Compares typeface pointers, which works because the embedded typefaces are created once
        // and shared, as the last check of this test confirms.
        EXPECT_EQ (font.getTypefacePtr(), c.bold ? EmbeddedFonts::boldTypeface() : EmbeddedFonts::regularTypeface());
    }

    EXPECT_EQ (EmbeddedFonts::regularTypeface(), EmbeddedFonts::regularTypeface()) << "one typeface per process";
}

TEST_F (LookAndFeelFixture, MenuItemsShowTicksAsDotsAndInactiveItemsFaded)
{
    const juce::Rectangle<int> area (0, 0, 300, 45);
    // Draws one item on a cleared, transparent image, so that any alpha found comes from the item
    // itself. The two fixed false arguments mean it is neither a separator nor the opener of a
    // submenu.
    const auto drawItem = [&] (bool active, bool highlighted, bool ticked)
    {
        juce::Image image (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
        juce::Graphics g (image);
        lookAndFeel.drawPopupMenuItem (g, area, false, active, highlighted, ticked, false, "Lock parameter", {}, nullptr, nullptr);
        return image;
    };

    // The icon zone is 2 + 5 in from the left; its centre holds the dot, one pixel right and below.
    const auto ticked = drawItem (true, false, true);
    // The column comes to 7 + 22 + 1 = 30, as 45 / 2 is rounded down to 22. Row 22 is the middle
    // of the 45 rows.
    EXPECT_GT (ticked.getPixelAt (7 + (51 - 6) / 2 + 1, 22).getAlpha(), 200);
    // Cut to the left 40 columns to keep the item's text, which is drawn in either case, out of
    // the check.
    EXPECT_FALSE (hasInkInRows (drawItem (true, false, false).getClippedImage ({ 0, 0, 40, 45 }), 0, 45)) << "no tick, no dot";

    EXPECT_EQ (strongestAlpha (drawItem (true, false, false)), 255);
    // Inactive text is drawn at about three tenths of full strength: 0.3 * 255 = 76.5.
    EXPECT_NEAR (strongestAlpha (drawItem (false, false, false)), 77, 2);
    const auto inactiveHighlighted = drawItem (false, true, false);
    EXPECT_EQ (inactiveHighlighted.getPixelAt (10, 22), juce::Colour (0xffe8e0cb)) << "an inactive item can be highlighted";
}

TEST_F (LookAndFeelFixture, FocusedComboBoxShowsATwoPixelFrameInItsButtonColour)
{
    quorvance::VK_ComboBox box ("circuitMenu");
    window.addAndMakeVisible (box);
    box.setBounds (10, 10, 120, 34);
    // With a transparent background, alpha near the top edge can come from the outline or the
    // focus frame but not from a fill.
    box.setColour (juce::ComboBox::backgroundColourId, juce::Colours::transparentBlack);
    box.setColour (juce::ComboBox::outlineColourId, juce::Colour (0xfff0e9de));
    box.setColour (juce::ComboBox::buttonColourId, juce::Colour (0xff0000ff));
    // Not focusable yet: the window takes the focus when it comes to the front.
    box.setWantsKeyboardFocus (false);
    UserInput user (window);

    // Column 60 is the middle of the box, away from its corners. Row 1 lies just inside the
    // outline and is empty until the box has the focus.
    EXPECT_EQ (snapshot (box, "combo-box-unfocused").getPixelAt (60, 1).getAlpha(), 0);
    box.setWantsKeyboardFocus (true);
    box.grabKeyboardFocus();
    ASSERT_TRUE (box.hasKeyboardFocus (false));
    const auto focused = snapshot (box, "combo-box-focused");
    // The outline keeps the outermost row even with the focus, so the button colour becomes
    // visible in the second row.
    EXPECT_EQ (focused.getPixelAt (60, 0), juce::Colour (0xfff0e9de));
    EXPECT_EQ (focused.getPixelAt (60, 1), juce::Colour (0xff0000ff));
}

//==============================================================================
class LevelMeterFixture : public ControlsFixture
{
protected:
    LevelMeterFixture()
    {
        // The plug-in's own colours for its meters.
        VK_Plugin_Window::colourMeters (meterLookAndFeel);
        meter.setLookAndFeel (&meterLookAndFeel);
        meter.setMeterSource (&source);
        meter.setBounds (140, 0, 40, 480);
        window.addAndMakeVisible (meter);
        // The first number is the channel count and matches the two channels that feed writes.
        source.resize (2, 1);
        source.setClock (&clock);
    }

    // The meters' holds and decays follow this clock, which the tests move on.
    static juce::uint32 clock() noexcept { return now.load(); }
    // Static because the clock is a plain function without an object. The value therefore carries
    // over from one test to the next in the same process, so tests move it by relative steps and
    // never rely on its absolute value.
    static inline std::atomic<juce::uint32> now { 100000 };

    ~LevelMeterFixture() override { meter.setLookAndFeel (nullptr); }

    // Fills each channel with a constant, so peak and RMS are the same and the expected bar height
    // follows directly from the argument.
    void feed (float left, float right)
    {
        juce::AudioBuffer<float> block (2, 256);
        block.clear();
        juce::FloatVectorOperations::fill (block.getWritePointer (0), left, 256);
        juce::FloatVectorOperations::fill (block.getWritePointer (1), right, 256);
        source.measureBlock (block);
    }

    // The top row of a channel's bar, or -1 if the column shows nothing.
    static int barTop (const juce::Image& image, int x)
    {
        // Scans from the top down, so the first strong pixel is the bar's upper end; weaker pixels
        // are passed over.
        for (int y = 0; y < image.getHeight(); ++y)
            if (image.getPixelAt (x, y).getAlpha() > 200)
                return y;

        return -1;
    }

    // Declared before the meter, as is the look and feel, so the meter is destroyed while both of
    // the objects it points to still exist.
    foleys::LevelMeterSource source;
    foleys::LevelMeterLookAndFeel meterLookAndFeel;
    foleys::LevelMeter meter { foleys::LevelMeter::Minimal };
};

TEST_F (LevelMeterFixture, BarsFollowTheSourceOnADecibelScale)
{
    feed (0.5f, 0.1f); // -6 dB and -20 dB
    const auto image = snapshot (meter, "meter-levels");
    // Each channel's column is 19 wide; the clip band on top is as high as the column is wide.
    const auto scaleTop = 19.0f, scaleHeight = 480.0f - scaleTop;

    // The scale spans 60 dB, so -6 dB fills 54/60 of it and -20 dB fills 40/60. With 461 rows
    // below the clip band, the bars start near rows 19 + 46 = 65 and 19 + 154 = 173. Columns 5 and
    // 35 lie inside the left and right bars.
    for (auto [x, proportion] : { std::pair { 5, 54.0f / 60.0f }, { 35, 40.0f / 60.0f } })
    {
        SCOPED_TRACE (x);
        EXPECT_NEAR (barTop (image, x), scaleTop + scaleHeight * (1.0f - proportion), 3.0f);
    }

    feed (0.0f, 0.0f);
    // The clock stands still here, so the maxima from the first feed would not decay by
    // themselves; they are cleared before silence is checked.
    source.clearAllMaxNums();
    EXPECT_EQ (barTop (snapshot (meter, "meter-silence"), 5), -1) << "silence draws nothing over the artwork";
}

TEST_F (LevelMeterFixture, FullScaleRunsFromGreenThroughYellowToRed)
{
    feed (1.0f, 1.0f);
    const auto image = snapshot (meter, "meter-full-scale");
    // At 0 dB the bar reaches the top of the scale, so all three rows are filled. On the 60 dB
    // scale they stand for roughly -59, -30 and -1.4 dB.
    const auto bottom = image.getPixelAt (5, 470), middle = image.getPixelAt (5, 252), top = image.getPixelAt (5, 30);

    EXPECT_GT (bottom.getGreen(), bottom.getRed()) << bottom.toString();
    // Yellow is red and green together, so both have to be strong in the middle row.
    EXPECT_GT (middle.getRed(), 150) << middle.toString();
    EXPECT_GT (middle.getGreen(), 150) << middle.toString();
    EXPECT_GT (top.getRed(), 2 * top.getGreen()) << top.toString();
}

TEST_F (LevelMeterFixture, AClickResetsTheHeldPeakAndTheClipFlag)
{
    // The left level is above full scale and sets the clip flag; the right one stays well below,
    // leaving a held peak without clipping.
    feed (1.5f, 0.2f);
    ASSERT_TRUE (source.getClipFlag (0));
    ASSERT_GT (source.getMaxOverallLevel (0), 1.0f);

    UserInput user (window);
    user.click (UserInput::centreOf (meter, window));

    EXPECT_FALSE (source.getClipFlag (0));
    EXPECT_EQ (source.getMaxOverallLevel (0), 0.0f);
    // The right channel held 0.2 before the click, so one click resets both channels and not just
    // the one that clipped.
    EXPECT_EQ (source.getMaxLevel (1), 0.0f);
}

TEST_F (LevelMeterFixture, ShownMeterLetsAHeldPeakFallWhenTheAudioStops)
{
    UserInput user (window);
    feed (0.5f, 0.5f);
    EXPECT_FLOAT_EQ (source.getMaxLevel (0), 0.5f);

    // No more blocks arrive, as with a stopped transport: past the half-second hold the peak falls.
    now += 400;
    EXPECT_FLOAT_EQ (source.getMaxLevel (0), 0.5f) << "held";
    // Brings the total to 1400 ms after the block, 900 past the hold. The peak must then have lost
    // more than half its level, with no new block to trigger the fall.
    now += 1000;
    EXPECT_LT (source.getMaxLevel (0), 0.25f);
}
