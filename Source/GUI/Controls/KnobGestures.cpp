/*
 * Rescales knob drags and wheel turns while shift is held, and draws the padlock of a locked
 * control. A drag needs start before adjust, since each step is measured from the previous one.
 */
#include "KnobGestures.h"

namespace quorvance
{
void FineDrag::start (const juce::MouseEvent& event) { lastReal = lastSeen = event.position; }

juce::MouseEvent FineDrag::adjust (const juce::MouseEvent& event)
{
    const auto speed = event.mods.isShiftDown() ? fineSpeed : 1.0f;
    // Only the newest step is scaled. With shift held, a move from 100 to 120 is seen as 102;
    // after release, a further move to 125 is seen as 107.
    lastSeen += (event.position - lastReal) * speed;
    lastReal = event.position;
    return event.withNewPosition (lastSeen);
}

juce::MouseWheelDetails FineDrag::adjust (const juce::MouseEvent& event, juce::MouseWheelDetails wheel)
{
    if (event.mods.isShiftDown())
    {
        wheel.deltaX *= fineSpeed;
        wheel.deltaY *= fineSpeed;
    }

    return wheel;
}

void drawLockMark (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour body, juce::Colour outline)
{
    // A shackle over the upper two fifths, a body below it, a keyhole in the body.
    const auto w = area.getWidth(), h = area.getHeight();
    const auto bodyArea = area.withTrimmedTop (h * 0.42f);
    const auto stroke = juce::jmax (1.0f, w * 0.14f);

    juce::Path shackle;
    // The shackle reaches down to about 0.6 of the height while the body starts at 0.42, so the
    // body painted later hides its open ends.
    const auto shackleArea = juce::Rectangle<float> (area.getX() + w * 0.2f, area.getY() + stroke * 0.5f, w * 0.6f, h * 0.6f);
    shackle.addRoundedRectangle (shackleArea.getX(), shackleArea.getY(), shackleArea.getWidth(), shackleArea.getHeight(),
                                 shackleArea.getWidth() * 0.5f, shackleArea.getWidth() * 0.5f, true, true, false, false);

    g.setColour (outline);
    // Two extra pixels of stroke leave a one-pixel rim around the shackle once the body colour is
    // drawn over it.
    g.strokePath (shackle, juce::PathStrokeType (stroke + 2.0f));
    g.fillRoundedRectangle (bodyArea.expanded (1.0f), w * 0.12f);
    g.setColour (body);
    g.strokePath (shackle, juce::PathStrokeType (stroke));
    g.fillRoundedRectangle (bodyArea, w * 0.1f);
    g.setColour (outline);
    g.fillEllipse (juce::Rectangle<float> (w * 0.18f, w * 0.18f).withCentre (bodyArea.getCentre().translated (0.0f, -bodyArea.getHeight() * 0.1f)));
}
} // namespace quorvance
