#pragma once

#include <juce_graphics/juce_graphics.h>

// Draws the pictures of the pedal face. Everything is computed from fixed numbers and a fixed
// random seed, so the same build draws the same pixels every time.
namespace PedalArt
{
// Where the parts sit on the pedal body (the body's own coordinates; the main window places
// the body at 456, 101).
constexpr int bodyWidth = 488, bodyHeight = 879;
constexpr float toneCentreX = 127.0f, driveCentreX = 363.0f, bigKnobCentreY = 142.0f;
constexpr float levelCentreX = 246.0f, levelCentreY = 237.0f;
constexpr float ledCentreX = 246.5f, ledCentreY = 72.5f;
constexpr int footswitchX = -2, footswitchY = 309, footswitchWidth = 493, footswitchHeight = 584;

constexpr int numKnobFrames = 128;
constexpr float knobTravelDegrees = 300.0f;

// The pointer angle of a knob frame, in radians clockwise from straight up.
float knobAngle (int frame);

juce::Image background();
juce::Image pedalBody (const juce::Typeface::Ptr& bold);
juce::Image footswitch (bool pressed, const juce::Typeface::Ptr& bold);
juce::Image led();

// A strip of 128 frames stacked vertically; the accent colours the pointer.
juce::Image knobStrip (int size, juce::Colour accent);

// The logo as SVG text, with black fills.
juce::String logoSvg (const juce::Typeface::Ptr& bold);

// The maker's logo for the about box, 165 x 32 on a transparent ground.
juce::Image makerLogo (const juce::Typeface::Ptr& bold);

// The A | B switch of the top bar, with slot A (0) or B (1) lit.
constexpr int compareSwitchWidth = 112, compareSwitchHeight = 44;
juce::Image compareSwitch (int shownSlot, const juce::Typeface::Ptr& bold);

// The files the face is made of, by name, in the order they are written.
juce::StringArray fileNames();

// Draws every picture with the fonts of fontFolder and writes the files into outputFolder.
// Returns an error message, or an empty string on success.
juce::String writeAll (const juce::File& fontFolder, const juce::File& outputFolder);
} // namespace PedalArt
