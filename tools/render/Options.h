#pragma once

#include "Jobs.h"
#include "TakeRenderer.h"

class TarnwickAudioProcessor;

// The renderer's command line: what it asks for, and the texts of --help.
namespace render
{
struct Options
{
    RenderSettings run;
    juce::Array<juce::File> inputs;
    juce::File output, folder;
    bool recursive = false;
    int jobs = 0;
    juce::String format;
    std::vector<Sweep> sweeps;
    juce::int64 maxPoints = 100000;
    Shard shard;
    bool quiet = false, listParams = false, listCircuits = false, listPresets = false, listFormats = false, help = false;
};

extern const char* const usage;
extern const char* const help;

// Reads the command line (without the program name). The parameter IDs, names and ranges are
// taken from a processor, so that they never drift. A command line that cannot be used throws
// Failure with exit status 2, naming what is wrong.
Options parse (const juce::StringArray& args, const TarnwickAudioProcessor& reference);
} // namespace render
