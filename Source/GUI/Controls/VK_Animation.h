#pragma once

#include "FilmStrip.h"

// A picture strip driven by a value, such as the power lamp. The mouse cannot operate it.
class VK_Animation : public juce::Slider
{
public:
    VK_Animation (juce::Image strip, int frameCount, bool isHorizontalStrip);

    void mouseEnter (const juce::MouseEvent&) override {}
    void mouseDown (const juce::MouseEvent&) override {}
    void mouseDrag (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override {}
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override {}
    void paint (juce::Graphics&) override;

    const FilmStrip& getFilmStrip() const noexcept { return filmStrip; }

private:
    FilmStrip filmStrip;
};
