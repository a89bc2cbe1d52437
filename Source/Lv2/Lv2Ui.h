#pragma once

#include "Lv2Ports.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <lv2/ui/ui.h>

#include <array>
#include <atomic>

class Lv2Instance;

// The LV2 UI: the plug-in's editor, on the instance it belongs to (which the host gives through
// instance access), inside the host's window. Every change of a parameter that the editor or
// the processor makes (a knob, a preset, A | B, undo) is written to its control port through the
// host, inside a touch gesture, so that hosts show and record it; the host's own changes reach
// the processor through the instance's run, which sets the parameters without telling anyone, so
// they are never echoed back. The
// editor's size goes to the host, and the host's to the editor. Runs on the host's UI thread,
// which runs the framework's messages while the UI is open.
class Lv2Ui : private juce::AudioProcessorListener, private juce::ComponentListener
{
public:
    // Null when the host lacks a feature the editor needs: a parent window, instance access.
    static Lv2Ui* create (LV2UI_Write_Function write, LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features);
    ~Lv2Ui() override;

    // The host's own changes of the ports reach the processor through the instance's runs: the UI
    // has nothing to do with them.
    void portEvent (uint32_t, uint32_t, uint32_t, const void*) {}
    // Runs the messages waiting and passes the edits made since on to the host; 0 while open.
    int idle();
    // The host sets the editor's size.
    int resize (int width, int height);

private:
    Lv2Ui (Lv2Instance&, LV2UI_Write_Function, LV2UI_Controller, const LV2UI_Resize*, const LV2UI_Touch*, void* parentWindow);

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override;
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;

    void passEditsToHost();
    void touch (uint32_t port, bool grabbed);

    Lv2Instance& instance;
    juce::AudioProcessor& processor;
    const LV2UI_Write_Function write;
    const LV2UI_Controller controller;
    const LV2UI_Resize* const hostResize;
    const LV2UI_Touch* const hostTouch;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    bool resizingFromHost = false;

    // What the processor did to each parameter since the last idle call, from any thread.
    struct Pending
    {
        std::atomic<bool> changed { false };
        std::atomic<int> gestureBegins { 0 }, gestureEnds { 0 };
    };

    std::array<Pending, Lv2Ports::numControls> pending;
    // On the UI thread: whether the UI holds a port's touch.
    std::array<bool, Lv2Ports::numControls> touching {};
};
