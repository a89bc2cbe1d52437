#pragma once

#include "KnobGestures.h"
#include "PluginLookAndFeel.h"
#include "VK_ControlContextualMenu.h"

namespace quorvance
{
// The small vector knob of the bottom row: a disc in the knob colour with a concentric disc in
// the fill colour whose diameter follows the value. It tells its caption, through showingValue,
// when to show the parameter's value instead of its name: while the pointer is over it, and
// while it is turned. Shift turns it finely; a locked parameter's knob carries a padlock.
// Its timer is public, so that tests can tick it rather than wait for it.
class VK_ColorKnob : public juce::Slider, public juce::Timer
{
public:
    // The parameter must be one of the plug-in's own; any other type throws std::bad_cast.
    VK_ColorKnob (juce::Colour knobColour, juce::Colour fillColour, juce::AudioProcessorParameter& boundParameter);
    ~VK_ColorKnob() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void lookAndFeelChanged() override;
    double getValueFromText (const juce::String&) override;
    juce::String getTextFromValue (double) override;

    // The owner calls this on every value change and drag start: the caption shows the value
    // until 300 ms after the last change with no button held on the knob.
    void showValueForAWhile();

    // Menus drawn by a colour knob use a larger font and a plain rectangular highlight.
    class VK_ColorKnobLAF : public pluginLookAndFeel
    {
    public:
        VK_ColorKnobLAF();

        juce::Font getPopupMenuFont() override;
        void drawRotarySlider (
            juce::Graphics&, int x, int y, int width, int height, float proportion, float startAngle, float endAngle, juce::Slider&) override;

    protected:
        void fillHighlightedMenuItem (juce::Graphics&, juce::Rectangle<int> area, juce::Rectangle<int> r) override;
    };

    VK_ControlContextualMenu& getContextMenu() const noexcept { return *contextMenu; }

    // Shows or hides the padlock at the knob's corner as the parameter's lock is now.
    void refreshLockMark();
    LockMark lockMark;

    bool showingValue = false;
    bool mouseIsOver = false;
    bool contextMenuEnabled = true;

private:
    void timerCallback() override;

    VK_ColorKnobLAF laf;
    FineDrag fineDrag;
    VK_FloatParameterBase* parameter;
    std::unique_ptr<VK_ControlContextualMenu> contextMenu;
};
} // namespace quorvance
