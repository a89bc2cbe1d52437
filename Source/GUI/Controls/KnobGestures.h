#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quorvance
{
// Fine adjustment for the knobs: while shift is held, a drag or a wheel turn moves the knob at a
// tenth of its normal speed. The drag is rescaled step by step, so pressing or releasing shift in
// the middle of a drag continues from where the knob is, without a jump.
class FineDrag
{
public:
    static constexpr float fineSpeed = 0.1f;

    // Called with the mouse-down: the drag starts where the pointer is.
    void start (const juce::MouseEvent&);

    // The event the slider should see for this drag event.
    juce::MouseEvent adjust (const juce::MouseEvent&);

    // The wheel turn the slider should see.
    static juce::MouseWheelDetails adjust (const juce::MouseEvent&, juce::MouseWheelDetails);

private:
    juce::Point<float> lastReal, lastSeen;
};

// The mark of a locked control: a small padlock in the given area.
void drawLockMark (juce::Graphics&, juce::Rectangle<float> area, juce::Colour body, juce::Colour outline);

// The padlock a knob shows while its parameter is locked, in the face's colours.
struct LockMark
{
    // Follows the parameter's lock; true when the mark appeared or went, so the knob repaints.
    bool follow (bool locked) noexcept
    {
        if (shown == locked)
            return false;

        shown = locked;
        return true;
    }

    void draw (juce::Graphics& g, juce::Rectangle<float> area) const
    {
        if (shown)
            drawLockMark (g, area, juce::Colour (0xfff0e9de), juce::Colour (0xff2a1a10));
    }

    bool shown = false;
};
} // namespace quorvance
