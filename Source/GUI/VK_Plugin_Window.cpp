/*
 * Builds the plug-in's main face and lays it out in fixed base coordinates. The constructor runs
 * the setUp steps, each of which creates one group of controls, registers this window as listener
 * where it needs their changes, and ties them to the processor's parameters or meters. After that,
 * resized places everything, mostly by chaining each control to its neighbour. It dereferences
 * controls that the setUp steps create, so the window must not be given a size before they have
 * run. The look-and-feel objects are lent to the controls by pointer, and the destructor takes
 * them back first.
 */
#include "VK_Plugin_Window.h"

#include "GUI/Controls/EmbeddedFonts.h"
#include "PluginIdentity.h"
#include "TarnwickAudioProcessor.h"

#include <BinaryData.h>

namespace
{
// Replaces the alpha of the colour rather than multiplying it: 0xf2 is 242 of 255, about 95
// percent opaque.
juce::Colour withAlpha (juce::uint32 colour, juce::uint8 alpha) { return juce::Colour (colour).withAlpha (alpha); }

// The image cache may hand back an already decoded picture when the same embedded data is asked
// for again.
juce::Image picture (const char* data, int size) { return juce::ImageCache::getFromMemory (data, size); }

// The circuit menu's types in display order; an entry's ID is its type plus one.
constexpr int circuitMenuOrder[] = { 0, 1, 5, 2, 4, 3, 7, 6 };

// Where the parts of the face sit, in its 1400 x 1080 base coordinates.
namespace Layout
{
// The logo and its menu, top left.
constexpr float logoInset = 24.0f, logoScale = 0.24f;
// The corner lies 4 pixels outside the logo's inset of 24, so the clickable area starts a little
// before the artwork.
const juce::Rectangle<int> logoMenu { 20, 20, 206, 58 };

// The top row: the preset menu centred, square buttons of its height either side.
constexpr int presetMenuWidth = 450, presetMenuHeight = 54, topRowY = 12;
// The icon starts 20 pixels inside Delete's right edge and so ends 60 pixels beyond it.
constexpr int newsIconSize = 80, newsIconOverlap = 20;
// Measured from Delete's right edge, this leaves 4 pixels between the news icon, which ends at 60,
// and Undo. Enlarging the icon or reducing its overlap uses up that space.
constexpr int undoGap = 64;
constexpr int compareSwitchWidth = 112, compareSwitchHeight = 44, copyButtonHeight = 26;
// The drop counts from the top row's y: 12 + 38 = 50. The label is as tall as the preset menu, 54,
// so its text centres at about y 77, below the menu's bottom edge at 66.
constexpr int versionLabelWidth = 496, versionLabelDrop = 38;

// The pedal, centred, and what sits on it: the knobs' top left corners, the LED, the footswitch.
constexpr int pedalTop = 100;
// These are window coordinates, not offsets from the pedal. If the pedal picture changes size or
// is placed differently, the knobs, the LED and the footswitch do not follow and need new values
// here.
const juce::Point<int> toneKnob { 512, 172 }, driveKnob { 748, 172 }, levelKnob { 650, 286 };
const juce::Rectangle<int> led { 688, 158, 29, 31 };
const juce::Point<int> footswitch { 454, 410 };

// The bottom row: captions 110 wide at the bottom, each with its knob (or the circuit menu)
// centred below it.
constexpr int captionY = 996, captionWidth = 110, captionHeight = 24, captionToKnob = 6;
constexpr int smallKnobSize = 34, circuitMenuWidth = 120;

// The meters either side of the pedal.
constexpr int meterTop = 110, meterWidth = 40, meterHeight = 800, inputMeterX = 140, outputMeterInset = 170;
} // namespace Layout
} // namespace

// The processor is kept as a plain pointer and read by the setUp steps and by resized, so it must
// outlive the window.
VK_Plugin_Window::VK_Plugin_Window (TarnwickAudioProcessor& p) : processor (&p), presetLibrary (p)
{
    randomGenerator.setSeedRandomly();

    settingsPanel = std::make_unique<quorvance::SettingsGUI> (*processor->settings);
    settingsWindow = std::make_unique<quorvance::VK_SettingsDocumentWindow>();
    aboutBox.setVisible (false);

    for (auto* parameter : processor->getParameterList())
        parameterList.add (parameter);

    setUpLookAndFeel();
    setUpLogoMenu();
    setUpPresetRow();
    setUpPedal();
    setUpBottomRow();
    setUpMeters();
    setUpButtonActions();

    // Added after the controls of the face so that it stacks above them when shown. It was made
    // invisible earlier, and addChildComponent leaves it so, where addAndMakeVisible would open
    // the about box with the window.
    addChildComponent (aboutBox);

    // The face shows the current preset, its marker and Delete's state from its first paint,
    // however long after the processor it is built.
    syncPresetMenu();
}

// Children without a look-and-feel of their own find this one through their parent, so menus,
// bubbles and text boxes share the two theme colours. Anything given its own look-and-feel, such
// as the preset buttons with their laf, has to have its colours set separately.
void VK_Plugin_Window::setUpLookAndFeel()
{
    lookAndFeel.setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (themeLightColour));
    lookAndFeel.setColour (juce::PopupMenu::highlightedTextColourId, withAlpha (themeDarkColour, 0xf2));
    lookAndFeel.setColour (juce::PopupMenu::backgroundColourId, withAlpha (themeDarkColour, 0xf2));
    lookAndFeel.setColour (juce::PopupMenu::textColourId, juce::Colour (themeLightColour));
    lookAndFeel.setColour (juce::PopupMenu::headerTextColourId, juce::Colour (themeLightColour));
    lookAndFeel.setColour (juce::BubbleComponent::backgroundColourId, withAlpha (themeDarkColour, 0xf2));
    lookAndFeel.setColour (juce::BubbleComponent::outlineColourId, withAlpha (themeLightColour, 0xf2));
    lookAndFeel.setColour (juce::TooltipWindow::textColourId, withAlpha (themeLightColour, 0xf2));
    lookAndFeel.setColour (juce::Slider::textBoxBackgroundColourId, withAlpha (themeDarkColour, 0xf2));
    lookAndFeel.setColour (juce::Slider::textBoxOutlineColourId, withAlpha (themeLightColour, 0xf2));
    lookAndFeel.setColour (juce::Slider::textBoxHighlightColourId, withAlpha (themeLightColour, 0xf2));
    lookAndFeel.setColour (juce::Slider::textBoxTextColourId, withAlpha (themeLightColour, 0xf2));
    lookAndFeel.setColour (juce::TextEditor::textColourId, withAlpha (themeLightColour, 0xf2));
    // JUCE keeps only the pointer, which is why the destructor clears it before the object goes.
    setLookAndFeel (&lookAndFeel);
}

// Common preparation for the window's combo boxes. The parts listed become transparent so that the
// face shows through; a part that should stay visible is left out of the list and coloured by the
// caller, as the circuit menu does with its outline.
void VK_Plugin_Window::setUpMenu (juce::ComboBox& box, std::initializer_list<juce::ComboBox::ColourIds> transparentParts)
{
    addAndMakeVisible (box);
    box.addListener (this);
    box.setEditableText (false);

    for (auto id : transparentParts)
        box.setColour (id, juce::Colours::transparentBlack);

    box.setColour (juce::ComboBox::textColourId, juce::Colour (themeLightColour));
}

void VK_Plugin_Window::setUpLogoMenu()
{
    // The logo, recoloured for the dark face, with its invisible menu over it.
    logo = juce::Drawable::createFromImageData (BinaryData::logo_svg, (size_t) BinaryData::logo_svgSize);

    // The parser returns null if it can make nothing of the data. The window then works without a
    // logo, and resized makes the same test.
    if (logo != nullptr)
    {
        // Only parts drawn in exactly this black change; other colours in the artwork stay as they
        // are.
        logo->replaceColour (juce::Colours::black, juce::Colour (themeLightColour));
        addAndMakeVisible (*logo);
    }

    setUpMenu (logoMenu, { juce::ComboBox::backgroundColourId, juce::ComboBox::outlineColourId, juce::ComboBox::buttonColourId,
                           juce::ComboBox::arrowColourId });
    {
        // Items go straight into the root menu because ComboBox's own addItem offers no submenus.
        // The IDs share one number space across the submenus, so each must be unique in the whole
        // tree.
        auto& menu = *logoMenu.getRootMenu();
        menu.addItem (websiteItem, "Visit Quorvance Website");
        menu.addItem (manualItem, "Open Online Manual");
        menu.addSeparator();
        juce::PopupMenu online;
        online.addItem (youTubeItem, "Quorvance YouTube");
        online.addItem (facebookPageItem, "Facebook Page");
        online.addItem (userGroupItem, "Facebook User Group");
        online.addItem (userAreaItem, "Quorvance User Area");
        // The submenu is handed over as it stands, so its items have to be added before this call;
        // later additions to the local menu would not appear.
        menu.addSubMenu ("Quorvance Online", online);
        menu.addSeparator();
        menu.addItem (aboutItem, "About");
        menu.addSeparator();
        menu.addItem (settingsItem, "Settings");
        menu.addSeparator();
        juce::PopupMenu sizes;
        sizes.addItem (smallSizeItem, "Small");
        sizes.addItem (defaultSizeItem, "Default");
        sizes.addItem (bigSizeItem, "Big");
        menu.addSubMenu ("Size", sizes);
    }
    // The tick is worked out when the hook runs rather than once here, so it can follow a size
    // changed since the window was built.
    logoMenu.beforePopup = [this] { tickCurrentSize(); };
}

void VK_Plugin_Window::setUpPresetRow()
{
    // The preset menu, pointed at the current preset without loading it.
    presetMenu.refreshPresetList (processor->settings->presetsPath);
    // The window starts listening only after the list has been filled, so filling it cannot reach
    // this window as a user's choice.
    setUpMenu (presetMenu, { juce::ComboBox::backgroundColourId, juce::ComboBox::outlineColourId, juce::ComboBox::buttonColourId });
    presetMenu.setJustificationType (juce::Justification::centred);
    presetMenu.setColour (juce::ComboBox::arrowColourId, juce::Colour (0xffececec));
    presetMenu.setTextWhenNothingSelected ("Default");
    presetMenu.onEntryChosen = [this] (int index) { loadPresetAt (index); };

    // The preset buttons and HQ, one row of squares either side of the preset menu.
    struct ButtonSpec
    {
        // A reference to the member itself, still null while the table is written. The loop below
        // creates the button through it, so adding a button takes a member, a row here and a place
        // in resized.
        std::unique_ptr<VK_TextButton>& button;
        const char* name;
        juce::String text;
        juce::Font font;
        const char* help;
    };

    // The codes lie in Unicode's private use area and have a shape only in the icon font, so a row
    // using glyph also needs EmbeddedFonts::icons.
    const auto glyph = [] (int codePoint) { return juce::String::charToString ((juce::juce_wchar) codePoint); };
    const ButtonSpec buttons[] = { { prevButton, "prevButton", glyph (0xf0d9), EmbeddedFonts::icons (36.0f), "Previous Preset" },
                                   { nextButton, "nextButton", glyph (0xf0da), EmbeddedFonts::icons (36.0f), "Next Preset" },
                                   { saveButton, "saveButton", glyph (0xf0c7), EmbeddedFonts::icons (28.0f), "Save Preset" },
                                   { delButton, "delButton", glyph (0xf00d), EmbeddedFonts::icons (28.0f), "Delete Preset" },
                                   { randButton, "randButton", glyph (0xf074), EmbeddedFonts::icons (24.0f), "Randomize" },
                                   { resetButton, "resetButton", glyph (0xf01e), EmbeddedFonts::icons (24.0f), "Reset Preset" },
                                   { hqButton, "hqButton", "HQ", EmbeddedFonts::bold (24.0f), "Oversampling" },
                                   { undoButton, "undoButton", glyph (0xf112), EmbeddedFonts::icons (26.0f), "Undo" },
                                   { redoButton, "redoButton", glyph (0xf064), EmbeddedFonts::icons (26.0f), "Redo" },
                                   { copyButton, "copyButton", "COPY A TO B", EmbeddedFonts::bold (16.0f), "Copy the shown slot to the other" } };

    for (const auto& spec : buttons)
    {
        // The colours and the font belong to each button's own laf, so changing one button leaves
        // the others alone.
        spec.button = std::make_unique<VK_TextButton> (themeLightColour, themeLightColour);
        auto& button = *spec.button;
        addAndMakeVisible (button);
        button.setName (spec.name);
        button.setButtonText (spec.text);
        button.laf.font = spec.font;
        button.addListener (this);
        button.setClickingTogglesState (true);
        button.helpPopupsEnabled = true;
        button.popupParent = this;
        button.helpText = spec.help;
        button.laf.setColour (juce::BubbleComponent::backgroundColourId, withAlpha (themeDarkColour, 0xd9));
        button.laf.setColour (juce::BubbleComponent::outlineColourId, withAlpha (themeLightColour, 0xd9));
        button.laf.setColour (juce::TooltipWindow::textColourId, withAlpha (themeLightColour, 0xd9));
    }

    // These three are plain commands with no on or off state, so the toggling given by the loop is
    // taken back. They also refuse the keyboard focus, so that clicking Undo does not take the
    // keys away from the face.
    for (auto* button : { undoButton.get(), redoButton.get(), copyButton.get() })
    {
        button->setClickingTogglesState (false);
        button->setWantsKeyboardFocus (false);
    }

    compareSwitch = std::make_unique<quorvance::VK_CompareSwitch> (picture (BinaryData::comparea_png, BinaryData::comparea_pngSize),
                                                                   picture (BinaryData::compareb_png, BinaryData::compareb_pngSize));
    addAndMakeVisible (*compareSwitch);
    compareSwitch->addListener (this);
    compareSwitch->setWantsKeyboardFocus (false);

    // Clicks on the face give it the keyboard focus, for the undo and redo keys.
    setWantsKeyboardFocus (true);

    // The caption itself shows the state: full colour when oversampling is on, about half opacity
    // (0x80 is 128 of 255) when off.
    hqButton->laf.setColour (juce::TextButton::textColourOnId, juce::Colour (themeLightColour));
    hqButton->laf.setColour (juce::TextButton::textColourOffId, withAlpha (themeLightColour, 0x80));

    addAndMakeVisible (versionLabel);
    versionLabel.setText ("v" + juce::String (PluginIdentity::versionString), juce::dontSendNotification);
    versionLabel.setJustificationType (juce::Justification::centred);
    versionLabel.setColour (juce::Label::textColourId, juce::Colour (themeLightColour));

    newsIcon = std::make_unique<quorvance::VK_NewsFeedComponent>();
    // The icon is created even with the news feed disabled, so newsIcon can be used without a null
    // test; only its visibility and its place in resized depend on the setting.
    addChildComponent (*newsIcon);
    newsIcon->setVisible (processor->newsfeedEnabled);
    newsIcon->helpPopupsEnabled = true;
    // The bubble is parented to the window because a child of the small icon would be clipped to
    // the icon's bounds.
    newsIcon->popupParent = this;
    newsIcon->helpText = "News";
    newsIcon->fontHeight = 24;
}

void VK_Plugin_Window::setUpPedal()
{
    backgroundImage = picture (BinaryData::background_png, BinaryData::background_pngSize);
    pedalImage = picture (BinaryData::pedal_png, BinaryData::pedal_pngSize);
    // Siblings paint in the order they were added, so the pedal goes in before the knobs, LED and
    // footswitch that must appear on top of it.
    addAndMakeVisible (pedalView);
    pedalView.setName ("Plugin BG");

    // The three knobs on the pedal.
    struct KnobSpec
    {
        std::unique_ptr<quorvance::FilmStripKnob>& knob;
        const char* name;
        juce::Image strip;
        VK_FloatParameterBase* parameter;
    };

    // Each row's parameter is dereferenced in the loop and must not be null.
    const KnobSpec knobs[] = {
        { toneKnob, "distToneSlider", picture (BinaryData::knobtone_png, BinaryData::knobtone_pngSize), processor->toneParam },
        { driveKnob, "distDriveSlider", picture (BinaryData::knobdrive_png, BinaryData::knobdrive_pngSize), processor->distParam },
        { levelKnob, "distLevelSlider", picture (BinaryData::knoblevel_png, BinaryData::knoblevel_pngSize), processor->levelParam }
    };

    for (const auto& spec : knobs)
    {
        // The knob takes the strip of frames and the parameter it controls. Its size is not set
        // here: resized reads it from the strip, so a new picture brings its own dimensions.
        spec.knob = std::make_unique<quorvance::FilmStripKnob> (spec.strip, *spec.parameter);
        auto& knob = *spec.knob;
        addAndMakeVisible (knob);
        knob.setName (spec.name);
        knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        knob.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        knob.enablePopups (this);
        // Set on the knob directly and not merely inherited, so clearing the window's
        // look-and-feel is not enough; the destructor clears each of these as well.
        knob.setLookAndFeel (&lookAndFeel);
        knob.addListener (this);
        knob.setRange (0.0, 1.0);
        // The knob runs from 0 to 1, so the parameter's default has to be on that same scale for a
        // double click to land correctly.
        knob.setDoubleClickReturnValue (true, spec.parameter->getDefaultValue());
        knob.contextMenuEnabled = true;
        knob.setAlpha (1.0f);
        // A second, non-owning pointer; the unique_ptr member keeps ownership. The destructor
        // walks this array, so a knob given the look-and-feel must also be added here.
        knobControls.add (&knob);
    }

    // The LED is a slider without a text box, its value running from 0 to 1. No listener is
    // attached, so unlike the knobs it does not report its changes to this window.
    ledAnimation = std::make_unique<VK_Animation> (picture (BinaryData::led_png, BinaryData::led_pngSize), 2, false);
    addAndMakeVisible (*ledAnimation);
    ledAnimation->setSliderStyle (juce::Slider::RotaryVerticalDrag);
    ledAnimation->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    ledAnimation->setRange (0.0, 1.0);
    animationControls.add (ledAnimation.get());

    footswitch = std::make_unique<quorvance::VK_ImageButton> (processor->powerParam);
    addAndMakeVisible (*footswitch);
    // The first argument sizes the button to the raised picture at once, which is why resized sets
    // only its position. The empty middle image means hovering has no picture of its own, and the
    // final 0 makes the transparent parts of the picture clickable too.
    footswitch->setImages (true, true, true, picture (BinaryData::footswitchup_png, BinaryData::footswitchup_pngSize), 1.0f,
                           juce::Colours::transparentBlack, juce::Image(), 1.0f, juce::Colours::transparentBlack,
                           picture (BinaryData::footswitchdown_png, BinaryData::footswitchdown_pngSize), 1.0f, juce::Colours::transparentBlack, 0.0f);
    footswitch->addListener (this);
    // A click does not flip the button's own toggle state, so the switch position has to be set
    // from elsewhere.
    footswitch->setClickingTogglesState (false);
    imageButtonControls.add (footswitch.get());
}

void VK_Plugin_Window::setUpBottomRow()
{
    // Each caption with its small knob, then the circuit type.
    struct SmallKnobSpec
    {
        VK_ResizableLabel& caption;
        std::unique_ptr<quorvance::VK_ColorKnob>& knob;
        VK_FloatParameterBase* parameter;
        double doubleClickValue;
    };

    // The gate knob works on compParam. The last column is the double-click value, fixed here and
    // not read from the parameter as the pedal knobs do, so it does not follow a changed default:
    // both gains return to the middle, the mix to full and the gate to zero.
    const SmallKnobSpec smallKnobs[] = { { inLabel, inputKnob, processor->inputGainParam, 0.5 },
                                         { outLabel, outputKnob, processor->outputGainParam, 0.5 },
                                         { mixLabel, mixKnob, processor->mixParam, 1.0 },
                                         { gateLabel, gateKnob, processor->compParam, 0.0 } };

    const auto setUpCaption = [this] (VK_ResizableLabel& caption)
    {
        addAndMakeVisible (caption);
        caption.setJustificationType (juce::Justification::centred);
        caption.setColour (juce::Label::textColourId, juce::Colour (themeLightColour));
    };

    for (const auto& spec : smallKnobs)
    {
        setUpCaption (spec.caption);
        spec.knob = std::make_unique<quorvance::VK_ColorKnob> (juce::Colour (knobRingColour), juce::Colour (themeLightColour), *spec.parameter);
        addAndMakeVisible (*spec.knob);
        spec.knob->addListener (this);
        spec.knob->setRange (0.0, 1.0);
        spec.knob->setDoubleClickReturnValue (true, spec.doubleClickValue);
        spec.knob->contextMenuEnabled = true;
    }

    setUpCaption (typeLabel);
    // The outline is missing from this list because it is given the light colour just below.
    setUpMenu (circuitMenu, { juce::ComboBox::backgroundColourId, juce::ComboBox::buttonColourId, juce::ComboBox::arrowColourId });
    circuitMenu.setJustificationType (juce::Justification::centred);
    circuitMenu.setColour (juce::ComboBox::outlineColourId, juce::Colour (themeLightColour));
    // ComboBox reserves ID 0 for nothing selected, hence the plus one. Position and ID differ: the
    // third entry shown is type 5 with ID 6, so a choice must be read back by ID, not by index.
    for (const auto type : circuitMenuOrder)
        circuitMenu.addItem (CircuitModel::shortName (type), type + 1);
    // Comes after the loop because a ComboBox can only select an ID it already holds.
    showCircuitType();
}

void VK_Plugin_Window::setUpMeters()
{
    // The colours are in place before the meters are given this look-and-feel, so they need no
    // later refresh.
    colourMeters (meterLookAndFeel);

    // Each view is paired with the processor's meter of the same direction. Both share one
    // look-and-feel, separate from the window's, so the destructor has to detach them one by one.
    for (auto [meter, source] : { std::pair { &inputMeterView, &processor->inputMeter }, { &outputMeterView, &processor->outputMeter } })
    {
        meter->setLookAndFeel (&meterLookAndFeel);
        meter->setMeterSource (source);
        addAndMakeVisible (*meter);
    }
}

void VK_Plugin_Window::colourMeters (foleys::LevelMeterLookAndFeel& meterLook)
{
    using M = foleys::LevelMeter;

    // With these parts transparent the background picture shows through, and what stays visible is
    // mainly the level bar in the three colours below, from green through yellow to red.
    for (auto id :
         { M::lmBackgroundColour, M::lmTextColour, M::lmTicksColour, M::lmMeterBackgroundColour, M::lmMeterOutlineColour, M::lmBackgroundClipColour })
        meterLook.setColour (id, juce::Colours::transparentBlack);

    meterLook.setColour (M::lmMeterGradientLowColour, juce::Colour (0xff25a82c));
    meterLook.setColour (M::lmMeterGradientMidColour, juce::Colour (0xffd5b841));
    meterLook.setColour (M::lmMeterGradientMaxColour, juce::Colour (0xffa82825));
}

VK_Plugin_Window::~VK_Plugin_Window()
{
    // Components must let go of a look-and-feel before it is destroyed. Doing this in the body,
    // ahead of the automatic destruction of members, makes it independent of the order in which
    // they are declared.
    setLookAndFeel (nullptr);
    inputMeterView.setLookAndFeel (nullptr);
    outputMeterView.setLookAndFeel (nullptr);

    for (auto* knob : knobControls)
        knob->setLookAndFeel (nullptr);

    // Both are closed while the rest of the window still exists, again without relying on
    // declaration order.
    presetChooser.reset();
    settingsWindow.reset();
}

void VK_Plugin_Window::paint (juce::Graphics& g)
{
    // The identity transform draws the picture at its own size from the top left corner, so it is
    // not stretched to the window's bounds.
    if (backgroundImage.isValid())
        g.drawImageTransformed (backgroundImage, juce::AffineTransform());
}

void VK_Plugin_Window::resized()
{
    // The figures in the comments below take the base width of 1400.
    const auto w = getWidth(), h = getHeight();
    aboutBox.setBounds (0, 0, w, h);

    if (logo != nullptr)
    {
        const auto own = logo->getDrawableBounds();
        // The logo's own bounds are reduced to 24 percent and the drawable is fitted into that
        // box. A transform is used, so the drawable's own geometry stays unscaled and repeated
        // layouts do not shrink it further.
        logo->setTransformToFit ({ Layout::logoInset, Layout::logoInset, Layout::logoScale * own.getWidth(), Layout::logoScale * own.getHeight() },
                                 juce::RectanglePlacement::centred);
    }

    logoMenu.setBounds (Layout::logoMenu);

    // The anchor of the top row: x is (1400 - 450) / 2 = 475 and the right edge 925. The buttons
    // take their size and place from it, so moving or resizing the menu carries the whole row
    // along.
    presetMenu.setBounds ((w - Layout::presetMenuWidth) / 2, Layout::topRowY, Layout::presetMenuWidth, Layout::presetMenuHeight);
    const auto side = presetMenu.getHeight();
    const auto top = presetMenu.getY();
    // Going left, each 54 pixel square starts where the previous one ends: Previous at 421, Reset
    // at 367, Randomize at 313, HQ at 259. The order of these calls matters, since each reads
    // bounds set just before.
    prevButton->setBounds (presetMenu.getX() - side, top, side, side);
    nextButton->setBounds (presetMenu.getRight(), top, side, side);
    saveButton->setBounds (nextButton->getRight(), top, side, side);
    delButton->setBounds (saveButton->getRight(), top, side, side);
    resetButton->setBounds (prevButton->getX() - side, top, side, side);
    randButton->setBounds (resetButton->getX() - side, top, side, side);
    hqButton->setBounds (randButton->getX() - side, top - 2, side, side);

    if (processor->newsfeedEnabled)
        newsIcon->setBounds (delButton->getRight() - Layout::newsIconOverlap, 0, Layout::newsIconSize, Layout::newsIconSize);

    // Beyond the news icon: undo and redo, then the A | B switch with its copy command below.
    undoButton->setBounds (delButton->getRight() + Layout::undoGap, top, side, side);
    redoButton->setBounds (undoButton->getRight(), top, side, side);
    // The switch spans x 1265 to 1377 and y 14 to 58. The copy button is 8 pixels wider on each
    // side, 1257 to 1385, and starts at y 60, so the group ends 15 pixels short of the right edge.
    compareSwitch->setBounds (redoButton->getRight() + 6, top + 2, Layout::compareSwitchWidth, Layout::compareSwitchHeight);
    copyButton->setBounds (compareSwitch->getX() - 8, compareSwitch->getBottom() + 2, compareSwitch->getWidth() + 16, Layout::copyButtonHeight);

    versionLabel.setFont (EmbeddedFonts::regular (20.0f));
    versionLabel.setBounds (delButton->getRight() + 40, top + Layout::versionLabelDrop, Layout::versionLabelWidth, presetMenu.getHeight());
    // Centring reads the width, so it follows setBounds and keeps the y set there; the left edge
    // becomes (1400 - 496) / 2 = 452.
    versionLabel.setTopLeftPosition ((w - versionLabel.getWidth()) / 2, versionLabel.getY());

    pedalView.image = pedalImage;
    pedalView.scale = 1.0f;
    pedalView.repaint();
    // Gives the view the picture's size, which the next two calls need to centre it, first across
    // and then down.
    pedalView.setBounds (560, Layout::pedalTop, pedalImage.getWidth(), pedalImage.getHeight());
    pedalView.setTopLeftPosition ((w - pedalView.getWidth()) / 2, pedalView.getY());
    pedalView.setTopLeftPosition (pedalView.getX(), (h - pedalView.getHeight()) / 2);

    // One frame of the strip gives the knob's size, so a frame fills the control without scaling.
    // Adding it to the corner point yields the opposite corner of the rectangle.
    const auto frameSize = [] (const quorvance::FilmStripKnob& knob)
    { return juce::Point<int> (knob.getFilmStrip().frameWidth, knob.getFilmStrip().frameHeight); };
    toneKnob->setBounds ({ Layout::toneKnob, Layout::toneKnob + frameSize (*toneKnob) });
    driveKnob->setBounds ({ Layout::driveKnob, Layout::driveKnob + frameSize (*driveKnob) });
    levelKnob->setBounds ({ Layout::levelKnob, Layout::levelKnob + frameSize (*levelKnob) });
    ledAnimation->setBounds (Layout::led);
    // Position only, because the size was already taken from the picture in setImages.
    footswitch->setTopLeftPosition (Layout::footswitch);

    // Letters are spaced by a further tenth of the font height, 2.4 pixels at 24.
    const auto captionFont = EmbeddedFonts::regular (24.0f).withExtraKerningFactor (0.1f);
    const auto placeCaption = [&] (VK_ResizableLabel& caption, int x)
    {
        caption.setFont (captionFont);
        caption.setBounds (x, Layout::captionY, Layout::captionWidth, Layout::captionHeight);
    };
    // Centred below the caption, a pixel to the left as the art has it.
    const auto centredBelow = [] (const VK_ResizableLabel& caption, int width) { return caption.getX() + Layout::captionWidth / 2 - 1 - width / 2; };
    // For a 34 pixel knob this is the caption's x + 55 - 1 - 17, so a caption at 644 puts its knob
    // at 681.
    const auto knobX = [&] (const VK_ResizableLabel& caption) { return centredBelow (caption, Layout::smallKnobSize); };

    // The input caption is the anchor of the bottom row, at 700 - 55 - 1 = 644. The others step
    // away from it by one caption width: gate 534 and type 424 to the left, output 754 and mix 864
    // to the right. Each must be placed before the next one reads it.
    placeCaption (inLabel, w / 2 - Layout::captionWidth / 2 - 1);
    // 996 + 24 + 6 = 1026, so the 34 pixel controls end at 1060, within the face's height of 1080.
    const auto knobY = inLabel.getBottom() + Layout::captionToKnob;
    inputKnob->setBounds (knobX (inLabel), knobY, Layout::smallKnobSize, Layout::smallKnobSize);
    placeCaption (gateLabel, inLabel.getX() - Layout::captionWidth);
    gateKnob->setBounds (knobX (gateLabel), knobY, Layout::smallKnobSize, Layout::smallKnobSize);
    placeCaption (typeLabel, gateLabel.getX() - Layout::captionWidth);
    // The menu is wider than its caption, 120 against 110, so it starts 6 pixels to the left of
    // it, at 418.
    circuitMenu.setBounds (centredBelow (typeLabel, Layout::circuitMenuWidth), knobY, Layout::circuitMenuWidth, Layout::smallKnobSize);
    placeCaption (outLabel, inLabel.getRight());
    outputKnob->setBounds (knobX (outLabel), knobY, Layout::smallKnobSize, Layout::smallKnobSize);
    placeCaption (mixLabel, outLabel.getRight());
    mixKnob->setBounds (knobX (mixLabel), knobY, Layout::smallKnobSize, Layout::smallKnobSize);

    inputMeterView.setBounds (Layout::inputMeterX, Layout::meterTop, Layout::meterWidth, Layout::meterHeight);
    // The inset counts from the right edge to the meter's left side: x is 1400 - 170 = 1230, and
    // 130 pixels remain beyond the meter.
    outputMeterView.setBounds (w - Layout::outputMeterInset, Layout::meterTop, Layout::meterWidth, Layout::meterHeight);
}
