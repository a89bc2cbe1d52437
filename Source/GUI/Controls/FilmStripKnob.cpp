/*
 * Draws a slider as a picture strip and runs its value bubble, typed-value field, lock menu and
 * padlock. Mouse events pass through here first, to show the bubble or rescale the movement, and
 * then reach juce::Slider. The bubble and the field exclude each other: one timer refreshes the
 * bubble, and a tick closes an open field, so the timer must stand still while a value is typed.
 * The bubble and field exist once enablePopups has been called, so the handlers test for null.
 */
#include "FilmStripKnob.h"

#include "KnobText.h"

#include <utility>

namespace quorvance
{
FilmStripKnob::FilmStripKnob (juce::Image strip, juce::AudioProcessorParameter& boundParameter) :
    juce::Slider (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox), filmStrip (std::move (strip), 128, false),
    parameter (&dynamic_cast<VK_FloatParameterBase&> (boundParameter))
{
    setTextBoxIsEditable (false);
    contextMenu = std::make_unique<VK_ControlContextualMenu> (*parameter);
    addAndMakeVisible (*contextMenu);
    addKeyListener (this);
    setWantsKeyboardFocus (true);
}

FilmStripKnob::~FilmStripKnob()
{
    // The bubble and the field hold references to this knob, so they are destroyed here while it
    // is still whole, after the timer that uses them has stopped.
    stopTimer();
    removeKeyListener (this);
    contextMenu.reset();
    valueEditor.reset();
    valuePopup.reset();
}

void FilmStripKnob::enablePopups (juce::Component* parent)
{
    auto& knobLookAndFeel = getLookAndFeel();
    const auto font = knobLookAndFeel.getSliderPopupFont (*this);

    valuePopup = std::make_unique<KnobPopupDisplayComponent> (*this, font);
    valuePopup->attach (parent, knobLookAndFeel.getSliderPopupPlacement (*this), knobLookAndFeel);

    valueEditor = std::make_unique<KnobPopupEditorComponent> (*this, font);

    if (parent != nullptr)
        parent->addChildComponent (*valueEditor);
}

FilmStripKnob::KnobPopupEditorComponent::KnobPopupEditorComponent (FilmStripKnob& knob, const juce::Font& font) : owner (knob)
{
    setFont (font);
    setAlwaysOnTop (true);
    setLookAndFeel (&knob.getLookAndFeel());
    setSelectAllWhenFocused (true);
    // No minus sign: values below zero cannot be typed.
    setInputRestrictions (10, "0123456789.");
    setJustification (juce::Justification::centred);
    // Hiding the focused field takes its focus away, and onFocusLost then applies the text, so
    // nothing is applied here directly.
    onReturnKey = [this] { setVisible (false); };
    onEscapeKey = [this] { setVisible (false); };
    onFocusLost = [this] { owner.applyTypedValue(); };
}

void FilmStripKnob::showValuePopup()
{
    // A running timer means the bubble is already being refreshed, so repeated drag and wheel
    // events do not restart it.
    if (valuePopup == nullptr || isTimerRunning() || (valueEditor != nullptr && valueEditor->isVisible()))
        return;

    valuePopup->show (getTextFromValue (getValue()));
    startTimer (100);
}

void FilmStripKnob::mouseEnter (const juce::MouseEvent& event)
{
    showValuePopup();
    juce::Slider::mouseEnter (event);
}

void FilmStripKnob::mouseExit (const juce::MouseEvent& event)
{
    if (valuePopup != nullptr)
        valuePopup->setVisible (false);

    stopTimer();
    juce::Slider::mouseExit (event);
}

void FilmStripKnob::mouseDown (const juce::MouseEvent& event)
{
    // Right button, or control held with any button, as on every platform the plug-in runs on.
    if ((event.mods.isRightButtonDown() || event.mods.isCtrlDown()) && contextMenuEnabled)
    {
        if (valuePopup != nullptr)
            valuePopup->setVisible (false);

        // Returning before the slider sees the press keeps the menu click from starting a drag.
        contextMenu->showMenu();
        return;
    }

    if (event.mods.isLeftButtonDown())
        showValuePopup();

    // Has to precede the first drag event, or the first step would be measured from where an
    // earlier drag ended.
    fineDrag.start (event);
    juce::Slider::mouseDown (event);
}

void FilmStripKnob::mouseDrag (const juce::MouseEvent& event)
{
    showValuePopup();

    if (isEnabled())
        juce::Slider::mouseDrag (fineDrag.adjust (event));
}

void FilmStripKnob::mouseUp (const juce::MouseEvent& event)
{
    if (valuePopup != nullptr && !isTimerRunning() && !(valueEditor != nullptr && valueEditor->isVisible()))
        startTimer (300);

    juce::Slider::mouseUp (event);
}

void FilmStripKnob::mouseDoubleClick (const juce::MouseEvent& event)
{
    if (!event.mods.isShiftDown())
    {
        juce::Slider::mouseDoubleClick (event);
        return;
    }

    if (valuePopup != nullptr)
        valuePopup->setVisible (false);

    // A tick would close the field about to open. While it is visible, neither showValuePopup nor
    // mouseUp starts the timer again.
    stopTimer();

    if (valueEditor == nullptr)
        return;

    valueEditor->setText (getTextFromValue (getValue()), false);
    const auto font = valueEditor->getFont();
    const auto w = font.getStringWidth (valueEditor->getText()) + 18;
    const auto h = (int) (font.getHeight() * 1.6f);
    // Centres the field over the knob, with its top 1.2 field heights above the knob's: a height
    // of 30 starts 36 pixels up and leaves a gap of 6. The position is in the coordinates of the
    // knob's parent, so the parent given to enablePopups must share that origin.
    valueEditor->setBounds (getX() + getWidth() / 2 - w / 2, (int) ((float) getY() - 1.2f * (float) h), w, h);
    valueEditor->repaint();
    valueEditor->setVisible (true);
    // Arms one write: applyTypedValue uses the text only while this is set.
    typedValuePending = true;
    valueEditor->grabKeyboardFocus();
}

void FilmStripKnob::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    showValuePopup();
    juce::Slider::mouseWheelMove (event, FineDrag::adjust (event, wheel));
}

void FilmStripKnob::applyTypedValue()
{
    // Taking the flag first limits each opening of the field to one write, even if closing it
    // leads back here.
    if (!std::exchange (typedValuePending, false))
    {
        valueEditor->setVisible (false);
        return;
    }

    const auto typed = snapValue (getValueFromText (valueEditor->getText()), juce::Slider::notDragging);

    if (typed != getValue())
    {
        // Wraps the change in a drag start and end for the listeners; the synchronous notification
        // reaches them before the end does. An unchanged value sends neither.
        const juce::Slider::ScopedDragNotification gesture (*this);
        setValue (typed, juce::sendNotificationSync);
    }

    // The slider may have limited the value to its range, so the field takes the text of the value
    // actually set.
    const auto shown = getTextFromValue (getValue());

    if (valueEditor->getText() != shown)
        valueEditor->setText (shown, false);

    valueEditor->setVisible (false);
}

void FilmStripKnob::timerCallback()
{
    if (valuePopup != nullptr)
    {
        // Sets the text without calling show, so a tick never makes a hidden bubble visible.
        valuePopup->text = getTextFromValue (getValue());
        valuePopup->pointAtOwner();
    }

    if (valueEditor != nullptr && valueEditor->isVisible())
        valueEditor->setVisible (false);
}

void FilmStripKnob::valueChanged()
{
    if (valueEditor != nullptr && valueEditor->isVisible())
    {
        // A value that arrives from elsewhere (automation, the owner) closes the field and wins
        // over whatever was typed, which would otherwise be written back as the field loses focus.
        typedValuePending = false;
        valueEditor->setVisible (false);
    }
}

void FilmStripKnob::lookAndFeelChanged()
{
    juce::Slider::lookAndFeelChanged();

    // The slider's own constructor calls this before the menu exists.
    if (contextMenu != nullptr)
        contextMenu->setLookAndFeel (&getLookAndFeel());
}

void FilmStripKnob::paint (juce::Graphics& g)
{
    filmStrip.drawFrame (g, valueToProportionOfLength (getValue()), getWidth(), getHeight());

    lockMark.draw (g, { (float) getWidth() - 26.0f, 4.0f, 20.0f, 24.0f });
}

// Nothing in the knob calls this, so the padlock is as current as the last call from outside. It
// repaints only when the lock has changed.
void FilmStripKnob::refreshLockMark()
{
    if (lockMark.follow (parameter->isLocked.load()))
        repaint();
}

// The result goes to the slider unconverted, so the slider's range must use the units this parser
// answers in.
double FilmStripKnob::getValueFromText (const juce::String& text) { return parameter->getValueForText (text); }

juce::String FilmStripKnob::getTextFromValue (double value) { return knobTextForValue (*this, *parameter, value); }
} // namespace quorvance
