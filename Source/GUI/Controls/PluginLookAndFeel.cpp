/*
 * Gives the plug-in's menus, text fields, bubbles, combo boxes, labels, image buttons and corner
 * resizer their look. JUCE calls these overrides while it lays out or paints a component, and most
 * drawing reads its colours through findColour, so a colour set on a component or in a subclass
 * takes effect without new drawing code. Fonts hang on component names: createComboBoxTextBox
 * hands a box's name to its label, and getLabelFont later picks the font from that name. Renaming
 * a component can therefore change its font.
 */
#include "PluginLookAndFeel.h"

#include "EmbeddedFonts.h"
#include "HelpBubble.h"

// Colours are written as alpha, red, green, blue: the menu background 0xe62b302c has alpha 230 of
// 255, about 90 % opaque. A subclass constructor runs after this one, so what VK_ColorKnobLAF sets
// for the same ids wins.
pluginLookAndFeel::pluginLookAndFeel()
{
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xffe8e0cb));
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (0xe62b302c));
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xe62b302c));
    setColour (juce::PopupMenu::textColourId, juce::Colour (0xffe8e0cb));
    setColour (juce::BubbleComponent::backgroundColourId, juce::Colour (0xd525251d));
    setColour (juce::BubbleComponent::outlineColourId, juce::Colour (0xd5eeece7));
    setColour (juce::TooltipWindow::textColourId, juce::Colour (0xd5eeece7));
    setColour (juce::TextEditor::highlightColourId, juce::Colour (0xffdedddd));
    // Selected text stays readable on the light selection.
    setColour (juce::TextEditor::highlightedTextColourId, juce::Colour (0xff2b302c));
    setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff313030));
    setColour (juce::CaretComponent::caretColourId, juce::Colour (0xffdedddd));
}

// The outline lies 1 pixel inside the field because a stroke is centred on its path: 2 pixels
// wide, it then covers pixels 0 to 2 and is not clipped at the edge. The colours use the slider's
// text box ids, so setting the TextEditor background or outline ids does not alter this field.
void pluginLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    juce::Path outline;
    outline.addRoundedRectangle (1.0f, 1.0f, (float) width - 2.0f, (float) height - 2.0f, 6.0f);
    g.setColour (editor.findColour (juce::Slider::textBoxBackgroundColourId));
    g.fillPath (outline);
    g.setColour (editor.findColour (juce::Slider::textBoxOutlineColourId));
    g.strokePath (outline, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// Left empty because fillTextEditorBackground already strokes the rounded border; the inherited
// outline would add a rectangular one over it.
void pluginLookAndFeel::drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&) {}

void pluginLookAndFeel::drawBubble (juce::Graphics& g, juce::BubbleComponent& bubble, const juce::Point<float>&, const juce::Rectangle<float>& body)
{
    HelpBubble::drawArrowless (g, bubble, body, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void pluginLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.setColour (findColour (juce::PopupMenu::backgroundColourId));
    // The half pixel inset keeps the smoothed edge inside the window, and the limits keep the size
    // from going negative when the menu is narrower or lower than 1 pixel.
    g.fillRoundedRectangle (0.5f, 0.5f, juce::jmax (0.0f, (float) width - 1.0f), juce::jmax (0.0f, (float) height - 1.0f), 8.0f);
}

// An item of 200 by 45 at the origin gives r = (2, 2, 196, 41), and the highlight becomes 188 by
// 37 at (6, 4). VK_ColorKnobLAF overrides this step alone and keeps the rest of drawPopupMenuItem.
void pluginLookAndFeel::fillHighlightedMenuItem (juce::Graphics& g, juce::Rectangle<int>, juce::Rectangle<int> r)
{
    g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
    g.fillRoundedRectangle ((float) (r.getX() + 4), (float) (r.getY() + 2), (float) juce::jmax (0, r.getWidth() - 8),
                            (float) juce::jmax (0, r.getHeight() - 4), 8.0f);
}

void pluginLookAndFeel::drawPopupMenuItem (juce::Graphics& g,
                                           const juce::Rectangle<int>& area,
                                           bool isSeparator,
                                           bool isActive,
                                           bool isHighlighted,
                                           bool isTicked,
                                           bool hasSubMenu,
                                           const juce::String& text,
                                           const juce::String& shortcutKeyText,
                                           const juce::Drawable* icon,
                                           const juce::Colour* textColourToUse)
{
    if (isSeparator)
    {
        auto r = area.reduced (5, 0);
        // Leaves two rows at the middle for a dark line with a light one below it: at a height of
        // 10, 10 / 2 - 1 = 4 rows are skipped and the lines fall on rows 4 and 5.
        r.removeFromTop (juce::jmin (r.getHeight(), r.getHeight() / 2 - 1));
        g.setColour (juce::Colour (0x33000000));
        g.fillRect (r.removeFromTop (1));
        g.setColour (juce::Colour (0x66ffffff));
        g.fillRect (r.removeFromTop (1));
        return;
    }

    auto textColour = textColourToUse != nullptr ? *textColourToUse : findColour (juce::PopupMenu::textColourId);
    auto r = area.reduced (2);

    if (isHighlighted)
    {
        // The highlight is painted before the text, tick and arrow so that it lies beneath them.
        // Its text colour replaces even a colour given for the item, which was chosen for the
        // normal background.
        fillHighlightedMenuItem (g, area, r);
        textColour = findColour (juce::PopupMenu::highlightedTextColourId);
    }

    g.setColour (textColour);

    // This has to follow setColour, which would otherwise bring back the colour's own opacity. It
    // fades the tick, the text and the arrow alike, since they share the current colour.
    if (!isActive)
        g.setOpacity (0.3f);

    auto font = getPopupMenuFont();
    // Keeps the text within its row: a row 26 pixels high allows 26 / 1.3 = 20, so the 24 font
    // shrinks to 20, while a row of 45 allows about 34.6 and leaves it alone.
    const auto maxFontHeight = (float) area.getHeight() / 1.3f;

    if (font.getHeight() > maxFontHeight)
        font.setHeight (maxFontHeight);

    g.setFont (font);

    // The icon column is set aside even for an item with neither icon nor tick, so that the texts
    // of a menu line up. With r 41 high it is 41 * 5 / 4 = 51 pixels wide.
    const auto iconWidth = juce::jmin (r.getWidth(), r.getHeight() * 5 / 4);
    const juce::Rectangle<float> iconArea ((float) (r.getX() + 5), (float) (r.getY() + 5), (float) juce::jmax (iconWidth - 6, 0),
                                           (float) juce::jmax (r.getHeight() - 10, 0));

    if (icon != nullptr)
    {
        icon->drawWithin (g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
    }
    else if (isTicked)
    {
        const auto centre = iconArea.getCentre();
        g.fillEllipse (centre.x - 4.0f, centre.y - 4.0f, 10.0f, 10.0f);
    }

    auto textArea = juce::Rectangle<int> (r.getX() + iconWidth, r.getY(), r.getWidth() - iconWidth, r.getHeight());

    if (hasSubMenu)
    {
        // An ascent of 20 gives an arrow 12 high and 7.2 wide in a zone of 18. The zone is cut
        // from the text area afterwards, so the text cannot run beneath the arrow.
        const auto arrowHeight = 0.6f * font.getAscent();
        const auto arrowZone = juce::jmin (textArea.getWidth(), (int) (1.5f * arrowHeight));
        const auto x = (float) (r.getRight() - arrowZone);
        const auto y = (float) r.getY() + (float) r.getHeight() / 2.0f;

        juce::Path arrow;
        arrow.addTriangle (x, y - arrowHeight / 2.0f, x, y + arrowHeight / 2.0f, x + 0.6f * arrowHeight, y);
        g.fillPath (arrow);
        textArea.removeFromRight (arrowZone);
    }

    textArea.removeFromRight (juce::jmin (3, textArea.getWidth()));
    g.drawFittedText (text, textArea, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        g.setFont (font.withHeight (font.getHeight() * 0.75f).withHorizontalScale (0.95f));
        g.drawText (shortcutKeyText, textArea, juce::Justification::centredRight, true);
    }
}

juce::Font pluginLookAndFeel::getPopupMenuFont() { return juce::Font (24.0f); }

// The menu becomes a child of the target's parent, beside the target, and so opens inside the
// plug-in window. Without a target or a parent the menu's own option decides; if that is null too,
// JUCE opens the menu on the desktop.
juce::Component* pluginLookAndFeel::getParentComponentForMenuOptions (const juce::PopupMenu::Options& options)
{
    if (auto* target = options.getTargetComponent())
        if (auto* parent = target->getParentComponent())
            return parent;

    return options.getParentComponent();
}

void pluginLookAndFeel::preparePopupMenuWindow (juce::Component& menuWindow)
{
    // The framework makes menus opaque where windows cannot be translucent (no compositor), and
    // the rounded corners would then show whatever was last drawn there. Inside the plug-in
    // window a menu is a child component, so it can always let the face show through.
    menuWindow.setOpaque (false);
}

void pluginLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    const juce::Rectangle<float> frame (0.0f, 0.0f, (float) width, (float) height);
    g.fillAll (box.findColour (juce::ComboBox::backgroundColourId));

    if (box.isEnabled() && box.hasKeyboardFocus (false))
    {
        g.setColour (box.findColour (juce::ComboBox::buttonColourId));
        g.drawRect (frame, 2.0f);
    }
    else
    {
        g.setColour (box.findColour (juce::ComboBox::outlineColourId));
        g.drawRect (frame, 1.0f);
    }

    // On a focused box this covers the outer pixel of the 2 pixel focus frame, leaving one pixel
    // of the focus colour just inside the outline.
    g.setColour (box.findColour (juce::ComboBox::outlineColourId));
    g.drawRect (frame, 1.0f);
}

juce::Font pluginLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    if (box.getName() == "presetMenu" || box.getName() == "logoMenu")
        return EmbeddedFonts::regular (24.0f);

    return juce::Font (28.0f);
}

juce::Label* pluginLookAndFeel::createComboBoxTextBox (juce::ComboBox& box)
{
    // The text label carries the box's name, so that the label font below knows whose text it is.
    return new juce::Label (box.getName(), {});
}

// A logoMenu box of 200 by 30 gets a label 200 - 30 + 15 = 185 wide. Other boxes give the text
// nearly their whole width, as drawComboBox draws no arrow.
void pluginLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    if (box.getName() == "logoMenu")
        label.setBounds (1, 1, box.getWidth() - box.getHeight() + 15, box.getHeight() - 2);
    else
        label.setBounds (1, 0, box.getWidth() - 1, box.getHeight() - 1);

    label.setFont (getComboBoxFont (box));
}

// JUCE paints a label's text in the font returned here, not in the one given to setFont, so this
// also decides the text of a closed combo box. Names must match exactly; any other label gets the
// bold 24.
juce::Font pluginLookAndFeel::getLabelFont (juce::Label& label)
{
    const auto& name = label.getName();

    if (name == "presetMenu")
        return EmbeddedFonts::regular (28.0f);
    if (name == "pluginVersion")
        return EmbeddedFonts::regular (18.0f);
    if (name == "circuitMenu")
        return EmbeddedFonts::bold (20.0f);
    if (name == "about_title")
        return EmbeddedFonts::bold (24.0f);
    if (name == "about_contentBox" || name == "about_versionLabel" || name == "about_footerLabel")
        return EmbeddedFonts::regular (20.0f);

    return EmbeddedFonts::bold (24.0f);
}

juce::Font pluginLookAndFeel::getSliderPopupFont (juce::Slider&) { return EmbeddedFonts::bold (24.0f); }

int pluginLookAndFeel::getSliderPopupPlacement (juce::Slider&) { return juce::BubbleComponent::above; }

void pluginLookAndFeel::drawCornerResizer (juce::Graphics& g, int w, int h, bool, bool)
{
    const auto thickness = (float) juce::jmin (w, h) * 0.075f;

    // Each k draws a light diagonal from the bottom edge to the right edge with a dark one beside
    // it, shorter as k grows. At 20 by 20 the thickness is 1.5, and k = 0.3 runs from (6, 21) to
    // (21, 6).
    for (auto k : { 0.0f, 0.3f, 0.6f, 0.9f })
    {
        g.setColour (resizerLightColour);
        g.drawLine ((float) w * k, (float) h + 1.0f, (float) w + 1.0f, (float) h * k, thickness);
        g.setColour (resizerDarkColour);
        g.drawLine ((float) w * k + thickness, (float) h + 1.0f, (float) w + 1.0f, (float) h * k + thickness, thickness);
    }
}

void pluginLookAndFeel::drawResizableFrame (juce::Graphics&, int, int, const juce::BorderSize<int>&)
{
    // The frame stays invisible over the pedal artwork.
}

void pluginLookAndFeel::drawImageButton (juce::Graphics& g,
                                         juce::Image* image,
                                         int imageX,
                                         int imageY,
                                         int imageW,
                                         int imageH,
                                         const juce::Colour& overlayColour,
                                         float imageOpacity,
                                         juce::ImageButton& button)
{
    // As the framework draws it, from reduced copies.
    if (!button.isEnabled())
        imageOpacity *= 0.3f;

    // Maps the whole picture onto the given rectangle without keeping its proportions. The image
    // is dereferenced here, so it must not be null.
    const auto placement = juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit)
                               .getTransformToFit (image->getBounds().toFloat(), juce::Rectangle<int> (imageX, imageY, imageW, imageH).toFloat());

    // An opaque overlay would hide the picture, so this pass is then skipped. A half transparent
    // one needs both passes, picture first.
    if (!overlayColour.isOpaque())
    {
        g.setOpacity (imageOpacity);
        buttonImages.draw (g, *image, placement, false);
    }

    // Here the picture's alpha serves as a mask for the overlay colour, so the tint keeps to the
    // picture's shape.
    if (!overlayColour.isTransparent())
    {
        g.setColour (overlayColour);
        buttonImages.draw (g, *image, placement, true);
    }
}
