/*
 * Paints a level meter from back to front and maps gains to heights on a decibel scale. drawMeter
 * fills the background, splits the bounds into one column per channel and hands each to
 * drawChannel, which reads that channel's levels from the source. Gains pass through
 * proportionForLevel before they become pixels, and colours through colourFor. The default colours
 * set in the constructor are the only state kept between calls.
 */
#include "LevelMeterLookAndFeel.h"

namespace foleys
{
LevelMeterLookAndFeel::LevelMeterLookAndFeel()
{
    setColour (LevelMeter::lmTextColour, juce::Colours::lightgrey);
    setColour (LevelMeter::lmTextDeactiveColour, juce::Colours::darkgrey);
    setColour (LevelMeter::lmTextClipColour, juce::Colours::white);
    setColour (LevelMeter::lmTicksColour, juce::Colours::orange);
    setColour (LevelMeter::lmOutlineColour, juce::Colours::orange);
    setColour (LevelMeter::lmBackgroundColour, juce::Colour (0xff050a1a));
    setColour (LevelMeter::lmBackgroundClipColour, juce::Colours::red);
    setColour (LevelMeter::lmMeterForegroundColour, juce::Colours::green);
    setColour (LevelMeter::lmMeterOutlineColour, juce::Colours::lightgrey);
    setColour (LevelMeter::lmMeterBackgroundColour, juce::Colours::darkgrey);
    setColour (LevelMeter::lmMeterMaxNormalColour, juce::Colours::lightgrey);
    setColour (LevelMeter::lmMeterMaxWarnColour, juce::Colours::orange);
    setColour (LevelMeter::lmMeterMaxOverColour, juce::Colours::darkred);
    setColour (LevelMeter::lmMeterGradientLowColour, juce::Colours::green);
    setColour (LevelMeter::lmMeterGradientMidColour, juce::Colours::lightgoldenrodyellow);
    setColour (LevelMeter::lmMeterGradientMaxColour, juce::Colours::red);
    setColour (LevelMeter::lmMeterReductionColour, juce::Colours::orange);
}

float LevelMeterLookAndFeel::proportionForLevel (float gain) noexcept
{
    // Levels below the floor, silence included, come back as -60 dB and so give 0. A gain of 0.5
    // is about -6 dB and gives (-6 + 60) / 60 = 0.9; a gain of 2 would give 1.1 and is limited to
    // 1.
    const auto decibels = juce::Decibels::gainToDecibels (gain, scaleFloorDecibels);
    return juce::jlimit (0.0f, 1.0f, (decibels - scaleFloorDecibels) / -scaleFloorDecibels);
}

juce::Colour LevelMeterLookAndFeel::colourFor (const LevelMeter& meter, int colourId) const
{
    // The meter is asked first whether it holds the colour itself, because its findColour would
    // otherwise fall back to the look and feel it uses, which need not be this one.
    return meter.isColourSpecified (colourId) ? meter.findColour (colourId) : findColour (colourId);
}

juce::Colour LevelMeterLookAndFeel::gradientColourAt (const LevelMeter& meter, float proportion) const
{
    const auto low = colourFor (meter, LevelMeter::lmMeterGradientLowColour);
    const auto mid = colourFor (meter, LevelMeter::lmMeterGradientMidColour);
    const auto max = colourFor (meter, LevelMeter::lmMeterGradientMaxColour);
    return proportion < 0.5f ? low.interpolatedWith (mid, proportion * 2.0f) : mid.interpolatedWith (max, (proportion - 0.5f) * 2.0f);
}

void LevelMeterLookAndFeel::drawMeter (juce::Graphics& g, const LevelMeter& meter, const LevelMeterSource* source, juce::Rectangle<float> bounds)
{
    const auto numChannels = source != nullptr ? source->getNumChannels() : 0;
    auto clipped = false;

    for (int channel = 0; channel < numChannels; ++channel)
        clipped = clipped || source->getClipFlag (channel);

    g.setColour (colourFor (meter, clipped ? LevelMeter::lmBackgroundClipColour : LevelMeter::lmBackgroundColour));
    g.fillRect (bounds);

    // Without a source or channels the background is all there is to draw, and columnWidth below
    // would divide by zero.
    if (numChannels == 0)
        return;

    // Narrow meters give up the gap: two channels in 20 pixels get columns of 9 with 2 between
    // them, in 16 pixels two columns of 8 side by side.
    const auto gap = bounds.getWidth() > 8.0f * (float) numChannels ? 2.0f : 0.0f;
    const auto columnWidth = (bounds.getWidth() - gap * (float) (numChannels - 1)) / (float) numChannels;

    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto column =
            juce::Rectangle<float> (bounds.getX() + (float) channel * (columnWidth + gap), bounds.getY(), columnWidth, bounds.getHeight());
        drawChannel (g, meter, *source, channel, column);
    }
}

void LevelMeterLookAndFeel::drawChannel (
    juce::Graphics& g, const LevelMeter& meter, const LevelMeterSource& source, int channel, juce::Rectangle<float> column)
{
    g.setColour (colourFor (meter, LevelMeter::lmMeterBackgroundColour));
    g.fillRect (column);

    // Ticks every 6 dB down the scale.
    g.setColour (colourFor (meter, LevelMeter::lmTicksColour));
    for (auto decibels = -6.0f; decibels > scaleFloorDecibels; decibels -= 6.0f)
    {
        const auto y = column.getBottom() - column.getHeight() * proportionForLevel (juce::Decibels::decibelsToGain (decibels));
        g.fillRect (column.getX(), y, column.getWidth() * 0.25f, 1.0f);
    }

    // The clip band takes 5% of the height but is never taller than the column is wide: a column
    // of 10 by 400 gets 10 pixels, not 20. The bar and the peak line stay below it, within scale.
    const auto clipBand = juce::jmin (column.getWidth(), column.getHeight() * 0.05f);
    auto scale = column.withTrimmedTop (clipBand);

    if (source.getClipFlag (channel))
    {
        g.setColour (colourFor (meter, LevelMeter::lmMeterMaxOverColour));
        g.fillRect (column.withHeight (clipBand));
    }

    const auto rms = proportionForLevel (source.getRMSLevel (channel));

    if (rms > 0.0f)
    {
        // The gradient spans the whole scale, not just the filled part, so a given height keeps
        // its colour whatever the level.
        auto gradient = juce::ColourGradient::vertical (colourFor (meter, LevelMeter::lmMeterGradientLowColour), scale.getBottom(),
                                                        colourFor (meter, LevelMeter::lmMeterGradientMaxColour), scale.getY());
        gradient.addColour (0.5, colourFor (meter, LevelMeter::lmMeterGradientMidColour));
        g.setGradientFill (gradient);
        g.fillRect (scale.withTrimmedTop (scale.getHeight() * (1.0f - rms)));
    }

    const auto peak = proportionForLevel (source.getMaxLevel (channel));

    if (peak > 0.0f)
    {
        g.setColour (gradientColourAt (meter, peak));
        // The line is two pixels high and centred on the peak; at full scale its upper pixel would
        // enter the clip band, so it is held at the top of scale.
        const auto y = scale.getBottom() - scale.getHeight() * peak;
        g.fillRect (scale.getX(), juce::jmax (scale.getY(), y - 1.0f), scale.getWidth(), 2.0f);
    }

    g.setColour (colourFor (meter, LevelMeter::lmMeterOutlineColour));
    g.drawRect (column, 1.0f);
}
} // namespace foleys
