#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>
#include <vector>

class TarnwickAudioProcessor;
class VK_NewFloatParameter;

// One take rendered through the plug-in's own processor: the core that the single, batch and
// sweep modes of tarnwick-render share.
namespace render
{
// A failed render: one line for the user, and the exit status it asks for (1: the render
// failed, 2: the command line cannot be used).
struct Failure
{
    juce::String message;
    int code = 1;
};

struct Setting
{
    juce::String id;
    double value;
};

// A parameter driven over time: points of (seconds from the take's start, plain value), linear
// between them, held before the first and after the last.
struct Automation
{
    juce::String id;
    std::vector<std::pair<double, double>> points;

    double valueAt (double seconds) const;
};

// What every take of a run shares.
struct RenderSettings
{
    juce::File preset;
    juce::String presetText; // the --preset argument as given: a file, or a factory preset's name
    bool userInit = false;
    std::vector<Setting> settings;
    std::vector<Automation> automations;
    int blockSize = 512;
    std::optional<int> bits;
};

struct TakeResult
{
    juce::int64 frames = 0;
    double rate = 0.0;
    // Every parameter's plain value once the preset and the settings were applied, in order.
    std::vector<std::pair<juce::String, double>> values;
    juce::StringArray warnings;
};

// The parameter with this ID (any case), or null.
VK_NewFloatParameter* findParameter (const TarnwickAudioProcessor& processor, const juce::String& id);

// Whether two paths reach the same file or folder: the same path, through symbolic links, or
// hard links.
bool sameFile (const juce::File& a, const juce::File& b);

// Sets a parameter to a plain value as host automation does (a whole circuit type reads back
// as itself).
void setParameter (VK_NewFloatParameter& parameter, double plain);

// Renders INPUT into OUTPUT with the run's settings and the take's own (a sweep's point) after
// them. progress, when given, hears the frames written so far and the frames expected (0 when
// unknown). Throws Failure; leaves nothing behind when it does.
TakeResult renderTake (const juce::File& input,
                       const juce::File& output,
                       const RenderSettings& run,
                       const std::vector<Setting>& own,
                       const std::function<void (juce::int64, juce::int64)>& progress);
} // namespace render
