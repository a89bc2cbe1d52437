#pragma once

#include "MessageLoop.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <dlfcn.h>

// A window on the (virtual) desktop and a user in front of it: pointer moves, clicks, drags,
// wheel turns and key presses go in through the window's peer, as the windowing system would
// deliver them, so enter and exit, double-click counting and held buttons all behave as for
// real input. The display's own pointer moves along, because the framework asks the display
// where the pointer is whenever it re-checks what lies under it. Positions are in the
// window's own coordinates.
class UserInput
{
public:
    explicit UserInput (juce::Component& windowToDrive) : window (windowToDrive)
    {
        if (!window.isOnDesktop())
            window.addToDesktop (0);

        window.setVisible (true);

        // As a user's window in front: the framework dismisses menus at once while the process
        // is not the foreground one, which a window on a display without a window manager is
        // only once it has been given the focus.
        window.toFront (true);
        runMessageLoopUntil ([] { return juce::Process::isForegroundProcess(); });
        runPendingMessages();
    }

    ~UserInput()
    {
        juce::PopupMenu::dismissAllActiveMenus();
        moveTo ({ -10.0f, -10.0f });
        release ({ -10.0f, -10.0f });
    }

    static juce::Point<float> centreOf (const juce::Component& c, const juce::Component& window)
    {
        return window.getLocalPoint (&c, c.getLocalBounds().getCentre()).toFloat();
    }

    void moveTo (juce::Point<float> position, juce::ModifierKeys mods = {}) { send (position, mods); }

    void press (juce::Point<float> position, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        held = mods;
        send (position, mods);
    }

    void dragTo (juce::Point<float> position) { send (position, held); }

    void release (juce::Point<float> position)
    {
        // Keys held with the button (shift, control) are still held as it comes up.
        const auto keys = held.withoutMouseButtons();
        held = {};
        send (position, keys);
    }

    // A quick click: the button comes up before anything else is handled, however slowly the
    // press was dealt with (a menu that opens on the press stays open, as after a real click).
    void click (juce::Point<float> position, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        moveTo (position, mods.withoutMouseButtons());
        inject (position, mods);
        inject (position, mods.withoutMouseButtons());
        runPendingMessages();
    }

    void doubleClick (juce::Point<float> position, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        for (int i = 0; i < 2; ++i)
        {
            moveTo (position, mods.withoutMouseButtons());
            press (position, mods);
            release (position);
        }
    }

    void rightClick (juce::Point<float> position) { click (position, juce::ModifierKeys::rightButtonModifier); }

    void wheel (juce::Point<float> position, float deltaY)
    {
        juce::MouseWheelDetails details;
        details.deltaX = 0.0f;
        details.deltaY = deltaY;
        details.isReversed = false;
        details.isSmooth = false;
        details.isInertial = false;
        followWithDisplayPointer (position);
        peer().handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, toPeer (position), now(), details);
        runPendingMessages();
    }

    // Keys go to whichever component has the keyboard focus.
    void type (const juce::String& text)
    {
        for (auto c : text)
            key (juce::KeyPress (c, {}, c));
    }

    void key (const juce::KeyPress& keyPress)
    {
        if (auto* focused = juce::Component::getCurrentlyFocusedComponent())
            if (auto* focusedPeer = focused->getPeer())
                focusedPeer->handleKeyPress (keyPress);

        runPendingMessages();
    }

private:
    juce::ComponentPeer& peer() const { return *window.getPeer(); }

    juce::Point<float> toPeer (juce::Point<float> position) const
    {
        return window.localPointToGlobal (position) - peer().getComponent().getScreenPosition().toFloat();
    }

    // Each event at a time of its own, later than the one before, as a display stamps them: two
    // events of one time count as one event handed over twice.
    juce::int64 now()
    {
        lastTime = juce::jmax (lastTime + 1, juce::Time::currentTimeMillis());
        return lastTime;
    }

    // Moves the display's pointer, through Xlib loaded at run time as the framework loads it.
    static void warpDisplayPointer (juce::Point<int> screenPosition)
    {
        struct Xlib
        {
            Xlib()
            {
                if (auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL))
                {
                    openDisplay = reinterpret_cast<void* (*) (const char*)> (dlsym (x11, "XOpenDisplay"));
                    rootWindow = reinterpret_cast<unsigned long (*) (void*)> (dlsym (x11, "XDefaultRootWindow"));
                    warpPointer = reinterpret_cast<int (*) (void*, unsigned long, unsigned long, int, int, unsigned, unsigned, int, int)> (
                        dlsym (x11, "XWarpPointer"));
                    sync = reinterpret_cast<int (*) (void*, int)> (dlsym (x11, "XSync"));
                    display = openDisplay != nullptr ? openDisplay (nullptr) : nullptr;
                }
            }

            void* (*openDisplay) (const char*) = nullptr;
            unsigned long (*rootWindow) (void*) = nullptr;
            int (*warpPointer) (void*, unsigned long, unsigned long, int, int, unsigned, unsigned, int, int) = nullptr;
            int (*sync) (void*, int) = nullptr;
            void* display = nullptr;
        };

        static Xlib xlib;

        if (xlib.display != nullptr && xlib.rootWindow != nullptr && xlib.warpPointer != nullptr && xlib.sync != nullptr)
        {
            xlib.warpPointer (xlib.display, 0, xlib.rootWindow (xlib.display), 0, 0, 0, 0, screenPosition.x, screenPosition.y);
            xlib.sync (xlib.display, 0);
        }
    }

    // The display reports the warp as pointer motion of its own; that is taken in first, so it
    // never arrives after (and undoes) the event that follows. The warp waits for the display's
    // answer, by which time the display has sent the motion to the framework's connection too.
    void followWithDisplayPointer (juce::Point<float> position)
    {
        warpDisplayPointer (window.localPointToGlobal (position).roundToInt());
        runPendingMessages();
    }

    void inject (juce::Point<float> position, juce::ModifierKeys mods)
    {
        juce::ModifierKeys::currentModifiers = mods;
        peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, toPeer (position), mods, juce::MouseInputSource::defaultPressure,
                                 juce::MouseInputSource::defaultOrientation, now());
    }

    void send (juce::Point<float> position, juce::ModifierKeys mods)
    {
        followWithDisplayPointer (position);
        inject (position, mods);
        runPendingMessages();
    }

    juce::Component& window;
    juce::ModifierKeys held;
    juce::int64 lastTime = 0;
};
