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

            // Once the display has answered, it has passed the event on to the plug-in's own
            // connection, whose messages the host's loop then handles.
            XSync (display, False);
            runPendingMessages();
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
        });
    ASSERT_NE (face, (::Window) 0) << "no viewable window of the plug-in's editor at its opening size";
    runPendingMessages();

    // Each edit reaches the host inside a gesture: the VST3's gestures, the LV2 UI's touches.
    const auto gestures = 1;

    // An action, then the blocks and messages that carry what it did to the host.
    const auto steadily = [&] (std::function<void()> action)
    {
        action();
        runOneBlock (*instance);
        runPendingMessages();
        runOneBlock (*instance);
        runPendingMessages();
    };

    // One click, then blocks until its edit reaches the host.
    const auto clickUntil = [&] (juce::Point<int> at, std::function<bool()> done)
    {
        x11.click (face, at.x, at.y);
        runMessageLoopUntil (
            [&]
            {
                runOneBlock (*instance);
                return done();
            });
        steadily ([] {});
    };

    // Where the face's controls are at the opening size (half the face's own coordinates).
    const juce::Point<int> footswitch (350, 351), undo (589, 19), compare (660, 18);

    // A first click on a blank spot of the face: sent events bring no entering of the window,
    // and an editor may take its first click as the pointer arriving.
    steadily ([&] { x11.click (face, 150, 300); });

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
    // return, inside a gesture. Showing B, a copy of A, changes nothing the host sees: two
    // footswitch clicks after it, which the host does see, show that the editor has taken it
    // (an editor takes its clicks in order, in the host's idle calls for an LV2 UI).
    steadily ([&] { tone->setValueNotifyingHost (0.2f); });
    steadily ([&] { x11.click (face, compare.x, compare.y); });
    clickUntil (footswitch, [&] { return power->getValue() != powerBefore; });
    clickUntil (footswitch, [&] { return power->getValue() == powerBefore; });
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
    runPendingMessages();
}

INSTANTIATE_TEST_SUITE_P (Formats, HostEditorTest, ::testing::Values (Format::vst3, Format::lv2), formatName);
