#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A picture holding equally sized frames one after another, top to bottom or left to right.
// A missing picture has frames of size 0 and draws nothing.
struct FilmStrip
{
    FilmStrip (juce::Image picture, int numFrames, bool horizontal);

    // The frame shown at a proportion p of the control's range: frames are chosen by truncation,
    // so the last frame shows only at p = 1.
    int frameIndexFor (double proportion) const noexcept;

    void drawFrame (juce::Graphics&, double proportion, int width, int height) const;

    juce::Image image;
    int frameCount;
    bool isHorizontal;
    int frameWidth, frameHeight;
};
