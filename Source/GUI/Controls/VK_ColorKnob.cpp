/*
 * Runs a small rotary knob bound to one parameter: it turns mouse input into slider movement,
 * opens the parameter's menu and decides when showingValue is set. Drags and wheel steps pass
 * through FineDrag before the slider sees them. The pointer sets mouseIsOver, and the timer
 * consults it to settle showingValue once a turn has ended. The knob and its menu share the knob's
 * own look, so both must let go of it before it is destroyed.
 */
#include "VK_ColorKnob.h"

#include "KnobText.h"

namespace quorvance
{
VK_ColorKnob::VK_ColorKnob (juce::Colour knobColour, juce::Colour fillColour, juce::AudioProcessorParameter& boundParameter) :
    juce::Slider (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox), parameter (&dynamic_cast<VK_FloatParameterBase&> (boundParameter))
{
    laf.setColour (juce::Slider::backgroundColourId, knobColour);
    laf.setColour (juce::Slider::rotarySliderFillColourId, fillColour);
    setLookAndFeel (&laf);
    contextMenu = std::make_unique<VK_ControlContextualMenu> (*parameter);
    contextMenu->setLookAndFeel (&laf);
    addAndMakeVisible (*contextMenu);
}

VK_ColorKnob::~VK_ColorKnob()
{
    // The menu goes first, as it uses laf. Clearing the look then calls lookAndFeelChanged, which
    // finds no menu and skips it; JUCE requires that no component still uses a look when it is
    // destroyed.
    contextMenu.reset();
    setLookAndFeel (nullptr);
    stopTimer();
}

void VK_ColorKnob::mouseEnter (const juce::MouseEvent& event)
{
    mouseIsOver = true;
    showingValue = true;

    juce::Slider::mouseEnter (event);
}

void VK_ColorKnob::mouseExit (const juce::MouseEvent& event)
{
    mouseIsOver = false;

    // A turn in progress keeps its value shown until shortly after the button is let go.
    if (!isMouseButtonDown())
        showingValue = false;

    juce::Slider::mouseExit (event);
}

void VK_ColorKnob::mouseDown (const juce::MouseEvent& event)
{
    // Only the right button opens the menu here: a control-click turns the knob as any click.
    if (event.mods.isRightButtonDown() && contextMenuEnabled)
    {
        // Returning before the slider sees the click keeps a right click from starting a turn.
        contextMenu->showMenu();
        return;
    }

    // Every drag event goes through fineDrag.adjust, so the gesture has to be started here first.
    fineDrag.start (event);
    juce::Slider::mouseDown (event);
}

void VK_ColorKnob::mouseDrag (const juce::MouseEvent& event) { juce::Slider::mouseDrag (fineDrag.adjust (event)); }

void VK_ColorKnob::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    juce::Slider::mouseWheelMove (event, FineDrag::adjust (event, wheel));
}

void VK_ColorKnob::paint (juce::Graphics& g)
{
    juce::Slider::paint (g);

    // Drawn after the slider so that it lies on top, in the upper right corner: on a knob 60 wide
    // it spans 49 to 60.
    lockMark.draw (g, { (float) getWidth() - 11.0f, 0.0f, 11.0f, 13.0f });
}

void VK_ColorKnob::refreshLockMark()
{
    if (lockMark.follow (parameter->isLocked.load()))
        repaint();
}

void VK_ColorKnob::mouseDoubleClick (const juce::MouseEvent& event)
{
    // No value field on this knob: a shift-double-click does nothing.
    if (!event.mods.isShiftDown())
        juce::Slider::mouseDoubleClick (event);
}

void VK_ColorKnob::showValueForAWhile()
{
    showingValue = true;
    // Starting a running timer begins its interval again, so each further change puts off the end
    // by a full 300 ms.
    startTimer (300);
}

void VK_ColorKnob::timerCallback()
{
    // After a turn the value stays while the pointer rests on the knob.
    if (!isMouseButtonDown())
    {
        showingValue = mouseIsOver;
        stopTimer();
    }
}

void VK_ColorKnob::lookAndFeelChanged()
{
    juce::Slider::lookAndFeelChanged();

    // The slider's own constructor calls this before the menu exists.
    if (contextMenu != nullptr)
        contextMenu->setLookAndFeel (&getLookAndFeel());
}

double VK_ColorKnob::getValueFromText (const juce::String& text) { return parameter->getValueForText (text); }

juce::String VK_ColorKnob::getTextFromValue (double value) { return knobTextForValue (*this, *parameter, value); }

VK_ColorKnob::VK_ColorKnobLAF::VK_ColorKnobLAF()
{
    setColour (juce::Slider::backgroundColourId, juce::Colour (0x00000000));
    setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0xff0000ff));
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000));
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xf22b302c));
    setColour (juce::PopupMenu::textColourId, juce::Colour (0xffe8e0cb));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xffe8e0cb));
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (0xf22b302c));
    setColour (juce::PopupMenu::headerTextColourId, juce::Colour (0xffe8e0cb));
}

// drawPopupMenuItem shrinks this in rows lower than 34 * 1.3, about 44 pixels.
juce::Font VK_ColorKnob::VK_ColorKnobLAF::getPopupMenuFont() { return juce::Font (34.0f); }

void VK_ColorKnob::VK_ColorKnobLAF::fillHighlightedMenuItem (juce::Graphics& g, juce::Rectangle<int> area, juce::Rectangle<int>)
{
    g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
    g.fillRect (area.reduced (1));
}

void VK_ColorKnob::VK_ColorKnobLAF::drawRotarySlider (
    juce::Graphics& g, int x, int y, int width, int height, float proportion, float, float, juce::Slider& slider)
{
    const juce::Rectangle<float> disc ((float) x, (float) y, (float) width, (float) height);
    const auto ring = slider.findColour (juce::Slider::backgroundColourId);

    if (!ring.isTransparent())
    {
        g.setColour (ring);
        g.fillEllipse (disc);
    }

    g.setColour (slider.findColour (juce::Slider::rotarySliderFillColourId));
    // The diameter is proportional to the value: at 0.5 a disc of 40 holds one of 20, at 0 nothing
    // shows, and at 1 the fill covers the whole disc.
    g.fillEllipse (disc.withSizeKeepingCentre (disc.getWidth() * proportion, disc.getHeight() * proportion));
}
} // namespace quorvance
