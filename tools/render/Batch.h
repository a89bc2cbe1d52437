#pragma once

#include "Options.h"
#include "Render.h"

namespace render
{
// Renders the jobs of a batch or a sweep on -j threads: one overall progress bar, a line per
// take, a summary, and a sweep's index. A take that fails is reported and the others still
// render; the exit status says whether any failed.
int renderBatch (const TarnwickAudioProcessor& reference, const Options& options, const Streams& streams);
} // namespace render
