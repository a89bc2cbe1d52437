/*
 * Starts JUCE and prepares the console, then passes the arguments and the output callbacks to
 * render::run, whose result becomes the exit status.
 */
#include "Console.h"
#include "Render.h"
#include "TemporaryOutput.h"

#include <juce_events/juce_events.h>

#include <cstdio>

namespace
{
void printLine (FILE* stream, const juce::String& line)
{
    std::fputs (line.toRawUTF8(), stream);
    std::fputc ('\n', stream);
}

void drawProgress (float fraction)
{
    constexpr int width = 40;
    // Needs a fraction from 0 to 1, so that neither count is negative when cast: 0.5 gives 20
    // marks and 20 spaces.
    const auto filled = (int) (fraction * width);
    std::fprintf (stderr, "\r[%s%s] %3d%%", std::string ((size_t) filled, '#').c_str(), std::string ((size_t) (width - filled), ' ').c_str(),
                  (int) (fraction * 100.0f));

    // Each call redraws the same line through the carriage return, so only the full bar ends it.
    if (fraction >= 1.0f)
        std::fputc ('\n', stderr);

    std::fflush (stderr);
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    TemporaryOutput::installSignalHandlers();
    console::prepareStreams();
    const auto args = console::arguments (argc, argv);

    render::Streams streams;
    streams.out = [] (const juce::String& line) { printLine (stdout, line); };
    streams.err = [] (const juce::String& line) { printLine (stderr, line); };

    if (console::standardErrorIsTerminal())
        streams.progress = drawProgress;

    return render::run (args, streams);
}
