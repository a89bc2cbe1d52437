#pragma once

#include "FilmStrip.h"
#include "HelpBubble.h"
#include "KnobGestures.h"
#include "VK_ControlContextualMenu.h"

namespace quorvance
{
// The large rotary knob: a slider drawn as one frame of a pre-rendered strip of knob pictures.
// While the pointer is over it a bubble above it shows the parameter's value text; a
// shift-double-click opens a field in which a value can be typed; a shift-drag or shift-wheel
// turns it finely. A locked parameter's knob carries a padlock at its corner. The owner listens to it and
// writes the parameter; the knob uses the parameter only for its texts and its lock menu.
// Its timer is public, so that tests can tick it rather than wait for it.
class FilmStripKnob : public juce::Slider, public juce::KeyListener, public juce::Timer
{
public:
    // The parameter must be one of the plug-in's own; any other type throws std::bad_cast.
    FilmStripKnob (juce::Image strip, juce::AudioProcessorParameter& boundParameter);
    ~FilmStripKnob() override;

    // Creates the value bubble and the value field, hidden, inside the given parent.
    void enablePopups (juce::Component* parent);

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;
    void valueChanged() override;
    double getValueFromText (const juce::String&) override;
    juce::String getTextFromValue (double) override;
    using juce::Slider::keyPressed;
    bool keyPressed (const juce::KeyPress&, juce::Component*) override { return false; }

    class KnobPopupDisplayComponent : public HelpBubble
    {
    public:
        using HelpBubble::HelpBubble;
    };

    class KnobPopupEditorComponent : public juce::TextEditor
    {
    public:
        KnobPopupEditorComponent (FilmStripKnob& owner, const juce::Font& font);

        FilmStripKnob& owner;
    };

    KnobPopupDisplayComponent* getValuePopup() const noexcept { return valuePopup.get(); }
    KnobPopupEditorComponent* getValueEditor() const noexcept { return valueEditor.get(); }
    VK_ControlContextualMenu& getContextMenu() const noexcept { return *contextMenu; }
    const FilmStrip& getFilmStrip() const noexcept { return filmStrip; }

    bool contextMenuEnabled = false;

    // Shows or hides the padlock at the knob's corner as the parameter's lock is now.
    void refreshLockMark();
    LockMark lockMark;

private:
    void timerCallback() override;
    void showValuePopup();
    void applyTypedValue();

    std::unique_ptr<KnobPopupDisplayComponent> valuePopup;
    std::unique_ptr<KnobPopupEditorComponent> valueEditor;
    bool typedValuePending = false;
    FineDrag fineDrag;
    FilmStrip filmStrip;
    VK_FloatParameterBase* parameter;
    std::unique_ptr<VK_ControlContextualMenu> contextMenu;
};
} // namespace quorvance
