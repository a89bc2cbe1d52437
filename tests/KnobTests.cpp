/*
 * Drives the film-strip and colour knobs with simulated pointer and keyboard input and checks what
 * they draw, show and report. Both fixtures put their knobs into the window of the shared base
 * fixture and bind them to parameters of its processor. The tests act through UserInput, fire knob
 * timers by hand instead of waiting, and read the result from the knob, from a listener's log or
 * from a rendered picture. Menus are looked up as the top modal component. Closing a menu or a
 * typed field finishes on the message loop, so the tests run that loop before checking the
 * outcome.
 */
#include "GUI/Controls/FilmStripKnob.h"
#include "GUI/Controls/VK_ColorKnob.h"
#include "support/ControlsFixture.h"

#include <BinaryData.h>

namespace
{
// What an owner hears from a knob: gestures and value changes, in order.
struct GestureLog : juce::Slider::Listener
{
    // Three fixed decimals make whole logs comparable as text: 0.75 is always written "value
    // 0.750".
    void sliderValueChanged (juce::Slider* s) override { events.add ("value " + juce::String (s->getValue(), 3)); }
    void sliderDragStarted (juce::Slider*) override { events.add ("begin"); }
    void sliderDragEnded (juce::Slider*) override { events.add ("end"); }

    juce::StringArray events;
};

// The image cache recognises the data by its address, so a test that asks for a strip its knob
// already holds gets the same decoded picture.
juce::Image stripPicture (const char* data, int size) { return juce::ImageCache::getFromMemory (data, size); }

// Counts the pixels of two same-sized pictures that differ by more than rounding.
int differingPixels (const juce::Image& a, const juce::Image& b)
{
    // The loops take their bounds from the first picture, so the second must be at least as large
    // for the count to mean anything.
    int count = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            const auto diff = std::abs ((int) p.getAlpha() - (int) q.getAlpha()) + std::abs ((int) p.getRed() - (int) q.getRed()) +
                              std::abs ((int) p.getGreen() - (int) q.getGreen()) + std::abs ((int) p.getBlue() - (int) q.getBlue());
            // The limit applies to the sum over four channels: 2 off in each gives 8 and still
            // passes, while one channel off by 9 counts the pixel.
            count += diff > 8 ? 1 : 0;
        }

    return count;
}
} // namespace

// Two film-strip knobs side by side, with popups and the lock menu switched on. Only tone reports
// to the log; drive is there as another place to click, and its own gestures stay out of the
// comparison.
class FilmStripKnobFixture : public ControlsFixture
{
protected:
    FilmStripKnobFixture()
    {
        for (auto* k : { &tone, &drive })
        {
            window.addAndMakeVisible (*k);
            k->setRange (0.0, 1.0);
            // The popups become children of the window rather than of the knob, which is why later
            // checks can compare their bounds with the knob's directly.
            k->enablePopups (&window);
            k->contextMenuEnabled = true;
            k->setDoubleClickReturnValue (true, 0.5);
        }

        // The size equals one strip frame, so the frame is drawn unscaled and can be compared
        // pixel by pixel.
        tone.setBounds (100, 200, 142, 142);
        drive.setBounds (400, 200, 142, 142);
        // Set silently and before the listener is added, so each test starts with an empty log.
        tone.setValue (processor.toneParam->getValue(), juce::dontSendNotification);
        tone.addListener (&log);
    }

    // The log is declared after the knobs and so is destroyed before them; the knob must let go of
    // it here, while both still exist.
    ~FilmStripKnobFixture() override { tone.removeListener (&log); }

    juce::Point<float> toneCentre() const { return UserInput::centreOf (tone, window); }

    quorvance::FilmStripKnob tone { stripPicture (BinaryData::knobtone_png, BinaryData::knobtone_pngSize), *processor.toneParam };
    quorvance::FilmStripKnob drive { stripPicture (BinaryData::knobdrive_png, BinaryData::knobdrive_pngSize), *processor.distParam };
    GestureLog log;
};

TEST_F (FilmStripKnobFixture, DrawsTheStripFrameThatTheValueSelects)
{
    const auto strip = stripPicture (BinaryData::knobtone_png, BinaryData::knobtone_pngSize);
    ASSERT_EQ (tone.getFilmStrip().frameWidth, 142);
    ASSERT_EQ (tone.getFilmStrip().frameHeight, 142);

    // The strip holds 128 frames, 0 to 127, and the value picks one along that range: 0.5 * 127 =
    // 63.5 selects frame 63.
    for (auto [value, frame] : { std::pair { 0.0, 0 }, { 0.5, 63 }, { 1.0, 127 } })
    {
        SCOPED_TRACE (value);
        tone.setValue (value, juce::dontSendNotification);
        const auto drawn = snapshot (tone, "filmstrip-knob-" + juce::String (frame));
        // Frames are stacked downwards, so frame 63 starts at y = 63 * 142 = 8946.
        EXPECT_EQ (differingPixels (drawn, strip.getClippedImage ({ 0, frame * 142, 142, 142 })), 0);
        // A frame 40 further on must look different, or the match above would prove nothing. The
        // remainder keeps it inside the strip: 127 + 40 wraps to frame 39.
        EXPECT_GT (differingPixels (drawn, strip.getClippedImage ({ 0, ((frame + 40) % 128) * 142, 142, 142 })), 50);
    }
}

TEST_F (FilmStripKnobFixture, ShowsItsValueInABubbleAboveItWhileThePointerIsOverIt)
{
    UserInput user (window);
    auto* bubble = tone.getValuePopup();
    ASSERT_NE (bubble, nullptr);
    EXPECT_FALSE (bubble->isVisible());

    user.moveTo (toneCentre());
    EXPECT_TRUE (bubble->isVisible());
    EXPECT_EQ (bubble->text, "50.0 %");
    EXPECT_EQ (bubble->getParentComponent(), &window);
    // Bubble and knob share the window as parent, so both positions are in the same coordinates.
    EXPECT_LT (bubble->getBounds().getCentreY(), tone.getY());
    snapshot (window, "filmstrip-knob-value-bubble");

    // Automation moves the knob: the bubble follows at its next refresh, every 100 ms.
    tone.setValue (0.25, juce::dontSendNotification);
    ASSERT_TRUE (tone.isTimerRunning());
    EXPECT_EQ (tone.getTimerInterval(), 100);
    // Runs the timer's callback directly. The value was set without notification, so this refresh
    // is what the new text is expected from.
    fire (tone);
    EXPECT_EQ (bubble->text, "25.0 %");

    user.moveTo ({ 10.0f, 10.0f });
    EXPECT_FALSE (bubble->isVisible());
}

TEST_F (FilmStripKnobFixture, TypedValueIsAppliedAsOneGestureHoweverTheFieldCloses)
{
    // Three ways to leave the field. Escape is no cancel here: it must apply the typed value just
    // as Return and a click elsewhere do.
    enum class Close
    {
        returnKey,
        escapeKey,
        clickElsewhere
    };

    for (auto close : { Close::returnKey, Close::escapeKey, Close::clickElsewhere })
    {
        SCOPED_TRACE ((int) close);
        tone.setValue (0.5, juce::dontSendNotification);
        log.events.clear();
        UserInput user (window);

        // Shift turns the double-click from a return to the default into opening the field.
        user.doubleClick (toneCentre(), juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
        auto* field = tone.getValueEditor();
        ASSERT_TRUE (field->isVisible());
        EXPECT_FALSE (tone.getValuePopup()->isVisible());
        EXPECT_EQ (field->getText(), "50.0 %");
        EXPECT_EQ (field->getBounds().getCentreX(), tone.getBounds().getCentreX());
        EXPECT_LT (field->getBottom(), tone.getY());
        EXPECT_TRUE (field->hasKeyboardFocus (true));
        snapshot (window, "filmstrip-knob-value-field");
        EXPECT_FALSE (log.events.joinIntoString (",").contains ("value")) << "the clicks themselves turn nothing";
        // The clicks may have logged a begin and an end of their own; dropping them leaves the log
        // to the typed value alone.
        log.events.clear();

        // Typing replaces the whole "50.0 %" that the field opened with, so the result is "75" and
        // not an addition to the old text.
        user.type ("-75");
        EXPECT_EQ (field->getText(), "75") << "a minus sign cannot be typed";

        if (close == Close::returnKey)
            user.key (juce::KeyPress (juce::KeyPress::returnKey));
        else if (close == Close::escapeKey)
            user.key (juce::KeyPress (juce::KeyPress::escapeKey));
        else
            user.click (UserInput::centreOf (drive, window));

        // The field closes and applies its value through the message loop, so the test waits for
        // both the hidden field and the three events.
        EXPECT_TRUE (runMessageLoopUntil ([&] { return !field->isVisible() && log.events.size() >= 3; }));
        // Three events have arrived by now; emptying the queue lets a surplus one show up in the
        // exact comparison that follows.
        runPendingMessages();
        EXPECT_EQ (log.events.joinIntoString (", "), "begin, value 0.750, end");
        EXPECT_DOUBLE_EQ (tone.getValue(), 0.75);
    }
}

TEST_F (FilmStripKnobFixture, AValueFromElsewhereClosesTheFieldAndKeepsThatValue)
{
    UserInput user (window);
    user.doubleClick (toneCentre(), juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
    ASSERT_TRUE (tone.getValueEditor()->isVisible());
    log.events.clear();

    // A synchronous notification reaches the log before this call returns, as a change from
    // outside the knob would.
    tone.setValue (0.9, juce::sendNotificationSync);
    runPendingMessages();

    EXPECT_FALSE (tone.getValueEditor()->isVisible());
    EXPECT_DOUBLE_EQ (tone.getValue(), 0.9);
    // No begin or end and no second value: the field closed without applying its own "50.0 %" over
    // the 0.9.
    EXPECT_EQ (log.events.joinIntoString (", "), "value 0.900");
}

TEST_F (FilmStripKnobFixture, DoubleClickWithoutShiftReturnsToTheDefault)
{
    UserInput user (window);
    // Any start value other than the default 0.5 would do; without it the double-click could pass
    // by changing nothing.
    tone.setValue (0.8, juce::dontSendNotification);
    user.doubleClick (toneCentre());
    EXPECT_DOUBLE_EQ (tone.getValue(), 0.5);
    EXPECT_FALSE (tone.getValueEditor()->isVisible());
}

TEST_F (FilmStripKnobFixture, RightOrControlClickOpensTheLockMenuInsideTheWindow)
{
    // The cast gives both list elements the type int: combining two modifier flags already yields
    // an int, while a single flag is still an enum value.
    for (int mods : { (int) juce::ModifierKeys::rightButtonModifier, juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier })
    {
        UserInput user (window);
        user.click (toneCentre(), juce::ModifierKeys (mods));
        auto* menu = OpenMenus::topModal();
        ASSERT_NE (menu, nullptr);
        EXPECT_EQ (menu->getParentComponent(), &window);
        EXPECT_FALSE (tone.getValuePopup()->isVisible());
        EXPECT_EQ (OpenMenus::texts (*menu), "Parameter: Tone|Lock parameter|Unlock All");
        EXPECT_TRUE (log.events.isEmpty()) << "the click must not turn the knob";
        snapshot (window, "filmstrip-knob-lock-menu");
    }
}

TEST_F (FilmStripKnobFixture, LockMenuTogglesTheLockAndRequestsUnlockAll)
{
    auto& parameter = *processor.toneParam;

    // The rows run in order on one parameter: the first press locks it, the second unlocks it, and
    // Unlock All then raises only its request flag.
    for (auto [item, locked, unlockAll] :
         { std::tuple { "Lock parameter", true, false }, { "Lock parameter", false, false }, { "Unlock All", false, true } })
    {
        SCOPED_TRACE (item);
        UserInput user (window);
        user.rightClick (toneCentre());
        auto* menu = OpenMenus::topModal();
        ASSERT_NE (menu, nullptr);

        for (auto* entry : OpenMenus::entries (*menu))
        {
            if (entry->getTitle() == "Lock parameter")
            {
                // Read before the press, so the tick is compared with the state the previous row
                // left: off, on, off.
                EXPECT_EQ (entry->getCurrentState().isChecked(), parameter.isLocked.load()) << "the tick shows the lock";
            }
        }

        ASSERT_TRUE (OpenMenus::press (*menu, item));
        EXPECT_TRUE (runMessageLoopUntil ([&] { return OpenMenus::topModal() == nullptr; }));
        runPendingMessages();
        EXPECT_EQ (parameter.isLocked.load(), locked);
        EXPECT_EQ (parameter.unlockAllRequested.load(), unlockAll);
    }
}

TEST_F (FilmStripKnobFixture, DestroyedWhileItsMenuAndBubbleShowLeavesNothingBehind)
{
    {
        // Held by pointer so the knob can be destroyed in the middle of the test, while its menu
        // is still open.
        auto knob = std::make_unique<quorvance::FilmStripKnob> (stripPicture (BinaryData::knoblevel_png, BinaryData::knoblevel_pngSize),
                                                                *processor.levelParam);
        window.addAndMakeVisible (*knob);
        knob->setBounds (300, 350, 104, 104);
        knob->enablePopups (&window);
        knob->contextMenuEnabled = true;
        UserInput user (window);
        const auto centre = UserInput::centreOf (*knob, window);
        user.moveTo (centre);
        ASSERT_TRUE (knob->getValuePopup()->isVisible());
        user.rightClick (centre);
        ASSERT_NE (OpenMenus::topModal(), nullptr);
        // Counted with the menu already open, so the difference after the reset is what the knob
        // takes with it and the menu does not blur the number.
        const auto childrenWithKnob = window.getNumChildComponents();
        knob.reset();
        EXPECT_EQ (window.getNumChildComponents(), childrenWithKnob - 3) << "knob, bubble and field go with it";
    }

    // The menu's answer arrives for a knob that is gone.
    juce::PopupMenu::dismissAllActiveMenus();
    // Dismissing delivers its result later; the loop must run so that the callback really fires
    // after the knob's end.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return OpenMenus::topModal() == nullptr; }));
    EXPECT_FALSE (processor.levelParam->isLocked.load());
}

class ColorKnobFixture : public ControlsFixture
{
protected:
    // What the main window does for a colour knob: every change and drag start shows the value.
    struct CaptionOwner : juce::Slider::Listener
    {
        // The cast is valid because this listener is added to nothing but the colour knob below.
        void sliderValueChanged (juce::Slider* s) override { static_cast<quorvance::VK_ColorKnob*> (s)->showValueForAWhile(); }
        void sliderDragStarted (juce::Slider* s) override { static_cast<quorvance::VK_ColorKnob*> (s)->showValueForAWhile(); }
    };

    ColorKnobFixture()
    {
        window.addAndMakeVisible (mix);
        mix.setRange (0.0, 1.0);
        mix.setDoubleClickReturnValue (true, 1.0);
        mix.setBounds (300, 300, 34, 34);
        mix.setValue (processor.mixParam->getValue(), juce::dontSendNotification);
        mix.addListener (&owner);
    }

    // The owner is declared after the knob and dies first, so it has to be removed before the
    // members go.
    ~ColorKnobFixture() override { mix.removeListener (&owner); }

    juce::Point<float> centre() const { return UserInput::centreOf (mix, window); }

    static constexpr juce::uint32 ring = 0xccaba69e, light = 0xfff0e9de;
    quorvance::VK_ColorKnob mix { juce::Colour (ring), juce::Colour (light), *processor.mixParam };
    CaptionOwner owner;
};

TEST_F (ColorKnobFixture, FillDiscGrowsWithTheValueInsideTheRing)
{
    // Pixels at the centre, at radius 12 (outside a half-size disc, inside the ring) and in a corner.
    struct Case
    {
        double value;
        juce::uint32 centre, atRadius12;
    };

    // At 0.5 the light disc covers the centre but ends short of radius 12, where the ring colour
    // shows; at 0.0 there is no disc and both points show the ring.
    for (auto c : { Case { 1.0, light, light }, Case { 0.5, light, ring }, Case { 0.0, ring, ring } })
    {
        SCOPED_TRACE (c.value);
        mix.setValue (c.value, juce::dontSendNotification);
        const auto image = snapshot (mix, "color-knob-" + juce::String (c.value, 1));
        const auto near = [] (juce::Colour a, juce::uint32 b)
        {
            // A difference below 3 per channel absorbs rounding from blending. The channels are
            // bytes but subtract as int, so a negative difference reaches abs intact.
            const auto e = juce::Colour (b);
            return std::abs (a.getAlpha() - e.getAlpha()) < 3 && std::abs (a.getRed() - e.getRed()) < 3 &&
                   std::abs (a.getGreen() - e.getGreen()) < 3 && std::abs (a.getBlue() - e.getBlue()) < 3;
        };
        // The knob is 34 pixels wide, so its centre is pixel 17 and radius 12 to the right is 17 +
        // 12 = 29.
        EXPECT_TRUE (near (image.getPixelAt (17, 17), c.centre)) << image.getPixelAt (17, 17).toString();
        EXPECT_TRUE (near (image.getPixelAt (29, 17), c.atRadius12)) << image.getPixelAt (29, 17).toString();
        // The corner stays fully transparent, as the knob is round and paints no background of its
        // own.
        EXPECT_EQ (image.getPixelAt (1, 1).getAlpha(), 0);
    }
}

TEST_F (ColorKnobFixture, CaptionShowsTheValueWhileHoveredAndWhileTurned)
{
    UserInput user (window);

    // The value shows as soon as the pointer is over the knob, and for as long as it stays.
    user.moveTo (centre());
    EXPECT_TRUE (mix.showingValue);
    // Firing the timer stands for the waiting time being over; with the pointer on the knob the
    // value must outlast it.
    fire (mix);
    EXPECT_TRUE (mix.showingValue);
    user.moveTo ({ 10.0f, 10.0f });
    EXPECT_FALSE (mix.showingValue);

    // Scrolled while hovered: the value stays after the last step while the pointer rests.
    user.moveTo (centre());
    user.wheel (centre(), -0.2f);
    EXPECT_TRUE (mix.showingValue);
    ASSERT_TRUE (mix.isTimerRunning()) << "a turn shows the value for a while";
    fire (mix);
    EXPECT_TRUE (mix.showingValue) << "the pointer rests on the knob, yet the name is back";
    user.moveTo ({ 10.0f, 10.0f });
    EXPECT_FALSE (mix.showingValue);

    // Dragged and released on the knob: the value stays until the pointer leaves.
    const auto held = centre() + juce::Point<float> (0.0f, 10.0f);
    user.moveTo (centre());
    user.press (centre());
    user.dragTo (held);
    EXPECT_TRUE (mix.showingValue);
    fire (mix);
    EXPECT_TRUE (mix.showingValue) << "held";
    user.release (held);
    fire (mix);
    EXPECT_TRUE (mix.showingValue) << "released on the knob";
    user.moveTo ({ 10.0f, 10.0f });
    EXPECT_FALSE (mix.showingValue);

    // Dragged off the knob: the value shows through the drag and goes at the release, as the
    // pointer is no longer over the knob.
    user.moveTo (centre());
    user.press (centre());
    // This point is far outside the knob, which spans 300 to 334 both ways, so only the held
    // button keeps the value showing.
    user.dragTo ({ 10.0f, 10.0f });
    EXPECT_TRUE (mix.showingValue);
    user.release ({ 10.0f, 10.0f });
    EXPECT_FALSE (mix.showingValue);
}

TEST_F (ColorKnobFixture, OnlyTheRightButtonOpensTheLockMenuAndShiftDoubleClickDoesNothing)
{
    UserInput user (window);
    const auto before = mix.getValue();

    // Unlike the film-strip knob, this one does not take a control-click as a request for its
    // menu.
    user.click (centre(), juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier));
    EXPECT_EQ (OpenMenus::topModal(), nullptr);

    user.doubleClick (centre(), juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (OpenMenus::topModal(), nullptr);
    EXPECT_EQ (mix.getValue(), before);

    // Moved away from 1.0 first, so that the return by the plain double-click is visible.
    mix.setValue (0.3, juce::dontSendNotification);
    user.doubleClick (centre());
    EXPECT_EQ (mix.getValue(), 1.0) << "a plain double-click returns to the value the owner set";

    user.rightClick (centre());
    auto* menu = OpenMenus::topModal();
    ASSERT_NE (menu, nullptr);
    EXPECT_EQ (menu->getParentComponent(), &window);
    EXPECT_EQ (OpenMenus::texts (*menu), "Parameter: Mix|Lock parameter|Unlock All");
    snapshot (window, "color-knob-lock-menu");
}

TEST_F (FilmStripKnobFixture, WorksInsideAScaledWindow)
{
    // The editor shows the face scaled, as a child of its shell.
    juce::Component shell;
    // The shell is local and dies before the fixture's window; a JUCE component releases its
    // children without deleting them.
    shell.setSize (350, 250);
    shell.addAndMakeVisible (window);
    window.setTransform (juce::AffineTransform::scale (0.5f));
    UserInput user (shell);
    // In shell coordinates the knob's centre is at half its window position: (171, 271) becomes
    // about (85.5, 135.5).
    const auto centre = UserInput::centreOf (tone, shell);

    user.moveTo (centre);
    EXPECT_TRUE (tone.getValuePopup()->isVisible());
    EXPECT_LT (tone.getValuePopup()->getBounds().getCentreY(), tone.getY());

    user.press (centre);
    // The 30 pixels are measured in the shell and amount to 60 in the knob's own scale; dragging
    // upwards raises the value.
    user.dragTo (centre - juce::Point<float> (0.0f, 30.0f));
    user.release (centre - juce::Point<float> (0.0f, 30.0f));
    EXPECT_GT (tone.getValue(), 0.5);

    user.rightClick (centre);
    auto* menu = OpenMenus::topModal();
    ASSERT_NE (menu, nullptr);
    EXPECT_EQ (menu->getParentComponent(), &window) << "the menu is scaled with the face";
    snapshot (shell, "filmstrip-knob-lock-menu-half-scale");
}
