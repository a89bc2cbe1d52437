/*
 * Polls a level source on a timer and repaints only when a displayed value has changed. Each tick
 * compares the source's levels with the stored copy, and paint hands the source to a look-and-feel
 * for drawing. The source is a plain pointer that is not owned here, so it must outlive the meter
 * or be replaced through setMeterSource first.
 */
#include "LevelMeter.h"

#include "LevelMeterLookAndFeel.h"

namespace foleys
{
LevelMeter::LevelMeter (int meterFlags) : flags (meterFlags) { setRefreshRateHz (30); }

LevelMeter::~LevelMeter() { stopTimer(); }

void LevelMeter::setMeterSource (LevelMeterSource* newSource)
{
    source = newSource;
    drawnLevels.clear();
    repaint();
}

void LevelMeter::setRefreshRateHz (int hz) { startTimerHz (hz); }

void LevelMeter::paint (juce::Graphics& g)
{
    auto* meterLookAndFeel = dynamic_cast<LevelMeterLookAndFeel*> (&getLookAndFeel());

    if (meterLookAndFeel == nullptr)
    {
        // Created on the first paint that needs it and kept for later ones.
        if (fallbackLookAndFeel == nullptr)
            fallbackLookAndFeel = std::make_unique<LevelMeterLookAndFeel>();

        meterLookAndFeel = fallbackLookAndFeel.get();
    }

    meterLookAndFeel->drawMeter (g, *this, source, getLocalBounds().toFloat());
}

void LevelMeter::mouseDown (const juce::MouseEvent&)
{
    if (source != nullptr)
    {
        source->clearAllClipFlags();
        source->clearAllMaxNums();
        repaint();
    }
}

void LevelMeter::timerCallback()
{
    if (source == nullptr || !isShowing())
        return;

    // Repaint only when something the meter shows has moved.
    const auto numChannels = source->getNumChannels();
    auto changed = drawnLevels.size() != (size_t) numChannels * 3;
    drawnLevels.resize ((size_t) numChannels * 3);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        const float levels[] = { source->getRMSLevel (channel), source->getMaxLevel (channel), source->getClipFlag (channel) ? 1.0f : 0.0f };

        for (size_t k = 0; k < 3; ++k)
        {
            // Three slots per channel: channel 1's clip flag sits at index 1 * 3 + 2 = 5.
            auto& drawn = drawnLevels[(size_t) channel * 3 + k];
            changed = changed || drawn != levels[k];
            drawn = levels[k];
        }
    }

    if (changed)
        repaint();
}
} // namespace foleys
