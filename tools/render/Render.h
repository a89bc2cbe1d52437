#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// The offline renderer behind tarnwick-render: runs a take through the plug-in's own processor.
namespace render
{
struct Streams
{
    std::function<void (const juce::String&)> out; // standard output, one line at a time
    std::function<void (const juce::String&)> err; // standard error, one line at a time
    std::function<void (float)> progress;          // fraction done; empty when no bar is shown
};

// Runs the command line (without the program name) and returns the exit code: 0 on success,
// 1 for a failure of the render, 2 for a command line that cannot be used. Every failure is
// reported as one line on the error stream and leaves existing files alone.
int run (const juce::StringArray& args, const Streams& streams);
} // namespace render
