#include "support/MessageLoop.h"
#include "support/PluginHost.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>

// The plug-in's editor opened by the framework's hosting, in a window of the host's own, and
// clicked as a user would: the host must hear the edits the editor makes as parameter changes
// inside gestures, as it records them.
namespace
{
// What reaches the host from the plug-in's side, per parameter index.
struct HostEar : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        const juce::ScopedLock hold (lock);
        ++changes[index];
        last[index] = value;
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        const juce::ScopedLock hold (lock);
        ++begins[index];
    }

    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        const juce::ScopedLock hold (lock);
        ++ends[index];
    }

    void clear()
    {
        const juce::ScopedLock hold (lock);
        changes.clear();
        begins.clear();
        ends.clear();
    }

    juce::CriticalSection lock;
    std::map<int, int> changes, begins, ends;
    std::map<int, float> last;
};

// The display the plug-in's windows are on, seen from the host's side.
struct TestDisplay
{
    TestDisplay() : display (XOpenDisplay (nullptr)) {}
    ~TestDisplay()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    // The deepest window of the given size below a window: the plug-in's own, inside the
    // host's window for it.
    ::Window findWindow (::Window under, int width, int height) const
    {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;

        if (XQueryTree (display, under, &root, &parent, &children, &count) == 0)
            return 0;

        ::Window found = 0;

        for (unsigned int i = 0; i < count && found == 0; ++i)
        {
            found = findWindow (children[i], width, height);
            XWindowAttributes attributes;

            if (found == 0 && XGetWindowAttributes (display, children[i], &attributes) != 0 && attributes.width == width &&
                attributes.height == height && attributes.map_state == IsViewable)
                found = children[i];
        }

        if (children != nullptr)
            XFree (children);

        return found;
    }

    // A left click at a point of a window, sent as the display sends one.
    void click (::Window window, int x, int y) const
    {
        for (auto type : { MotionNotify, ButtonPress, ButtonRelease })
        {
            XEvent event {};
            event.type = type;
            auto& button = event.xbutton;
            button.display = display;
            button.window = window;
            button.root = DefaultRootWindow (display);
            button.subwindow = 0;
            button.time = CurrentTime;
            button.x = x;
            button.y = y;
            button.same_screen = True;
            button.button = Button1;
            button.state = type == ButtonRelease ? Button1Mask : 0;

            if (type == MotionNotify)
            {
                event.xmotion.is_hint = NotifyNormal;
                event.xmotion.state = 0;
            }

            const long mask = type == MotionNotify ? PointerMotionMask : type == ButtonPress ? ButtonPressMask : ButtonReleaseMask;
            XSendEvent (display, window, True, mask, &event);
            XFlush (display);
            runMessageLoopUntil ([] { return false; }, 60);
        }
    }

    ::Display* display;
};

struct HostEditorTest : ::testing::TestWithParam<Format>
{
    Host host { GetParam() };
};
} // namespace

TEST_P (HostEditorTest, ACompareSwitchAndAnUndoReachTheHostAsGestures)
{
    TestDisplay x11;
    ASSERT_NE (x11.display, nullptr);
    auto instance = host.create();
    ASSERT_NE (instance, nullptr);
    startAudio (*instance);

    auto* power = findParameter (*instance, "Power");
    auto* tone = findParameter (*instance, "Tone");
    ASSERT_NE (power, nullptr);
    ASSERT_NE (tone, nullptr);

    HostEar ear;
    instance->addListener (&ear);
    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    editor->addToDesktop (0);
    editor->setVisible (true);

    // The plug-in's own window inside the host's, at the editor's opening size.
    ::Window face = 0;
    runMessageLoopUntil (
        [&]
        {
            if (auto* peer = editor->getPeer())
                face = x11.findWindow ((::Window) peer->getNativeHandle(), 700, 540);
            return face != 0;
        },
        5000);
    ASSERT_NE (face, (::Window) 0) << "no window of the plug-in's editor";
    runMessageLoopUntil ([] { return false; }, 1000);

    // The framework's LV2 wrapper sends values only: LV2 has no gestures (the wrapper leaves
    // them out until the format has them). A VST3 host hears each edit inside a gesture.
    const auto gestures = GetParam() == Format::vst3 ? 1 : 0;

    const auto steadily = [&] (std::function<void()> action)
    {
        action();
        runOneBlock (*instance);
        runMessageLoopUntil ([] { return false; }, 200);
        runOneBlock (*instance);
        runMessageLoopUntil ([] { return false; }, 100);
    };

    // A click's edit reaches the host once the display has delivered the click and the message
    // loop has handled it, which takes longer on a busy machine: blocks run until it shows. A
    // sent click that has shown nothing after seconds was dropped on the way (seen once, with the
    // suite running two tests at a time) and is sent again.
    const auto clickUntil = [&] (juce::Point<int> at, std::function<bool()> done)
    {
        for (int attempt = 0; attempt < 3 && !done(); ++attempt)
        {
            x11.click (face, at.x, at.y);
            runMessageLoopUntil (
                [&]
                {
                    runOneBlock (*instance);
                    return done();
                },
                3000);
        }

        steadily ([] {});
    };

    // Where the face's controls are at the opening size (half the face's own coordinates).
    const juce::Point<int> footswitch (350, 351), undo (589, 19), compare (660, 18);

    // A first click on a blank spot of the face: sent events bring no entering of the window,
    // and the LV2 editor takes its first click as the pointer arriving.
    steadily ([&] { x11.click (face, 150, 300); });
    steadily ([] { runMessageLoopUntil ([] { return false; }, 500); });

    // A footswitch click, then undo: the host hears POWER change twice, each inside a gesture.
    const auto powerBefore = power->getValue();
    clickUntil (footswitch, [&] { return power->getValue() != powerBefore; });
    EXPECT_NE (power->getValue(), powerBefore) << "the click reached the footswitch";
    ear.clear();
    clickUntil (undo, [&] { return power->getValue() == powerBefore; });
    EXPECT_EQ (power->getValue(), powerBefore);
    {
        const juce::ScopedLock hold (ear.lock);
        const auto index = power->getParameterIndex();
        EXPECT_GE (ear.changes[index], 1);
        EXPECT_EQ (ear.begins[index], gestures);
        EXPECT_EQ (ear.ends[index], gestures);
    }

    // B starts as a copy of A; a different TONE in B, then back to A: the host hears TONE
    // return, inside a gesture.
    steadily ([&] { tone->setValueNotifyingHost (0.2f); });
    // Nothing the host sees changes when B, a copy of A, is shown: the click is given time.
    steadily ([&] { x11.click (face, compare.x, compare.y); });
    steadily ([] { runMessageLoopUntil ([] { return false; }, 500); });
    steadily ([&] { tone->setValueNotifyingHost (0.8f); });
    ear.clear();
    clickUntil (compare, [&] { return std::abs (tone->getValue() - 0.2f) <= 1.0e-6f; });
    EXPECT_NEAR (tone->getValue(), 0.2f, 1.0e-6f);
    {
        const juce::ScopedLock hold (ear.lock);
        const auto index = tone->getParameterIndex();
        EXPECT_GE (ear.changes[index], 1);
        EXPECT_EQ (ear.begins[index], gestures);
        EXPECT_EQ (ear.ends[index], gestures);
        EXPECT_NEAR (ear.last[index], 0.2f, 1.0e-6f);
    }

    instance->removeListener (&ear);
    editor.reset();
    runMessageLoopUntil ([] { return false; }, 100);
}

INSTANTIATE_TEST_SUITE_P (Formats, HostEditorTest, ::testing::Values (Format::vst3, Format::lv2), formatName);
