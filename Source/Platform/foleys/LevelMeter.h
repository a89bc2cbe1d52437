#pragma once

#include "LevelMeterSource.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace foleys
{
class LevelMeterLookAndFeel;

// A vertical level meter reading a LevelMeterSource: per channel an RMS bar on a dB scale with a
// colour gradient, the held peak as a line, and a clip band at the top. A click resets the
// source's held peaks and clip flags. Drawn by a LevelMeterLookAndFeel.
class LevelMeter : public juce::Component, private juce::Timer
{
public:
    enum MeterFlags
    {
        Default = 0x0000,
        Horizontal = 0x0001,
        Vintage = 0x0002,
        SingleChannel = 0x0004,
        HasBorder = 0x0008,
        Reduction = 0x0010,
        Minimal = 0x0020,
        MaxNumber = 0x0040
    };

    enum ColourIds
    {
        lmTextColour = 0x2200001,
        lmTextDeactiveColour,
        lmTextClipColour,
        lmTicksColour,
        lmOutlineColour,
        lmBackgroundColour,
        lmBackgroundClipColour,
        lmMeterForegroundColour,
        lmMeterOutlineColour,
        lmMeterBackgroundColour,
        lmMeterMaxNormalColour,
        lmMeterMaxWarnColour,
        lmMeterMaxOverColour,
        lmMeterGradientLowColour,
        lmMeterGradientMidColour,
        lmMeterGradientMaxColour,
        lmMeterReductionColour
    };

    explicit LevelMeter (int meterFlags = Default);
    ~LevelMeter() override;

    void setMeterSource (LevelMeterSource* source);
    LevelMeterSource* getMeterSource() const noexcept { return source; }
    int getMeterFlags() const noexcept { return flags; }
    void setRefreshRateHz (int hz);

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    void timerCallback() override;

    int flags;
    LevelMeterSource* source = nullptr;
    std::vector<float> drawnLevels;                             // what the last paint showed, so an unchanged meter is not repainted
    std::unique_ptr<LevelMeterLookAndFeel> fallbackLookAndFeel; // for a meter given no meter look
};
} // namespace foleys
