#pragma once

#include "TakeRenderer.h"

#include <vector>

class TarnwickAudioProcessor;

namespace render
{
// The largest automation file read.
inline constexpr juce::int64 maxAutomationBytes = 64 * 1024 * 1024;

// Adds the points of a CSV file of time,ID,value lines to the automations (IDs in any case,
// times in seconds, values in the parameter's own units; a first line "time,ID,value" is a
// header, a line starting with # a comment). The file is read as takes are: a regular file only
// (never waiting on a named pipe or a device), and never past maxAutomationBytes. Throws Failure
// (exit status 2) naming the file and line of whatever cannot be used, and for a file that
// holds no point.
void readAutomationFile (const juce::File& file, const TarnwickAudioProcessor& reference, std::vector<Automation>& automations);
} // namespace render
