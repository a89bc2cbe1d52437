#pragma once

#include "OwnedDialogs.h"
#include "ReducedImages.h"

// The editor's look: dark translucent rounded menus that open inside the plug-in window,
// rounded bubbles without arrows, flat combo boxes, the embedded text fonts chosen by a
// component's name, and rounded text fields for typing a knob's value. Its alerts open inside
// the editor.
class pluginLookAndFeel : public OwnedDialogs::LookAndFeel
{
public:
    pluginLookAndFeel();

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    void drawBubble (juce::Graphics&, juce::BubbleComponent&, const juce::Point<float>& tip, const juce::Rectangle<float>& body) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&,
                            const juce::Rectangle<int>& area,
                            bool isSeparator,
                            bool isActive,
                            bool isHighlighted,
                            bool isTicked,
                            bool hasSubMenu,
                            const juce::String& text,
                            const juce::String& shortcutKeyText,
                            const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    juce::Component* getParentComponentForMenuOptions (const juce::PopupMenu::Options&) override;
    void preparePopupMenuWindow (juce::Component&) override;

    void drawComboBox (
        juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    juce::Label* createComboBoxTextBox (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    juce::Font getLabelFont (juce::Label&) override;

    juce::Font getSliderPopupFont (juce::Slider&) override;
    int getSliderPopupPlacement (juce::Slider&) override;

    // The footswitch's pictures, reduced first when shown at less than half their size.
    void drawImageButton (juce::Graphics&,
                          juce::Image*,
                          int imageX,
                          int imageY,
                          int imageW,
                          int imageH,
                          const juce::Colour& overlayColour,
                          float imageOpacity,
                          juce::ImageButton&) override;

    void drawCornerResizer (juce::Graphics&, int w, int h, bool isMouseOver, bool isMouseDragging) override;
    void drawResizableFrame (juce::Graphics&, int w, int h, const juce::BorderSize<int>&) override;

    const juce::Colour resizerDarkColour { 0xff2b302c };
    const juce::Colour resizerLightColour { 0xffe8e0cb };

private:
    quorvance::ReducedImages buttonImages;

protected:
    // The highlight behind a menu item; r is the item's area reduced by 2 on every side.
    virtual void fillHighlightedMenuItem (juce::Graphics&, juce::Rectangle<int> area, juce::Rectangle<int> r);
};
