/*
 * Turns a command line into help, listings, or a render of one take or a folder. The reference
 * processor is built first, because parsing and the parameter listing both read from it. Failures
 * travel up as exceptions to run, which prints them on the error stream and turns them into the
 * exit code.
 */
#include "Render.h"

#include "Batch.h"
#include "Options.h"
#include "SoundFile.h"
#include "UserText.h"

#include "State/FactoryPresets.h"
#include "TarnwickAudioProcessor.h"

#include <new>

namespace render
{
namespace
{
void listParameters (const TarnwickAudioProcessor& reference, const Streams& streams)
{
    streams.out ("ID      Name           Range           Default  Unit");

    for (auto* p : reference.getParameterList())
    {
        const auto range = juce::String (p->range.start) + " to " + juce::String (p->range.end);
        // The widths 8, 15, 16 and 9 match the heading's columns; a longer text is not cut but
        // pushes the rest to the right.
        streams.out (p->getParameterID().paddedRight (' ', 8) + p->getName (64).paddedRight (' ', 15) + range.paddedRight (' ', 16) +
                     juce::String (p->defaultPlainValue).paddedRight (' ', 9) + p->unitLabel);
    }
}

void listCircuits (const Streams& streams)
{
    for (int type = 0; type < CircuitModel::numTypes; ++type)
        streams.out (juce::String (type) + "  " + CircuitModel::typeName (type));
}

// The factory bank, each preset with its circuit type, as --preset takes their names.
void listPresets (const Streams& streams)
{
    for (const auto& preset : FactoryPresets::bank())
        streams.out (juce::String (preset.name).paddedRight (' ', 24) + CircuitModel::typeName (preset.circuit));
}

// One INPUT OUTPUT render, with a progress bar for a long take.
int renderOne (const Options& options, const Streams& streams)
{
    // Starts at -1 so that the first report goes out even at 0 percent.
    auto lastPercent = -1;
    const auto progress = [&] (juce::int64 written, juce::int64 expected)
    {
        if (!streams.progress || options.quiet || expected <= 0)
            return;

        // Capped at 100, as a take may hold more frames than its header declares. With 1000
        // expected, 450 to 459 written all give 45, so the bar is updated once for them.
        const auto percent = (int) (100 * juce::jmin (written, expected) / expected);

        if (percent != lastPercent)
            streams.progress ((float) percent / 100.0f);

        lastPercent = percent;
    };

    // A failed render throws, so the warnings below belong to a finished output and leave the exit
    // code at 0.
    const auto result = renderTake (options.inputs[0], options.output, options.run, {}, progress);

    for (const auto& warning : result.warnings)
        streams.err ("tarnwick-render: warning: " + warning);

    return 0;
}
} // namespace

int run (const juce::StringArray& args, const Streams& streams)
{
    try
    {
        // The command line is checked against a processor's parameters; each take renders on a
        // processor of its own, which reads the user's files only when asked (--user-init).
        const TarnwickAudioProcessor reference (false, false);
        const auto options = parse (args, reference);

        if (options.help)
        {
            streams.out (usage);
            streams.out ("");
            streams.out (help);
            return 0;
        }

        if (options.listParams)
            listParameters (reference, streams);

        if (options.listCircuits)
            listCircuits (streams);

        if (options.listPresets)
            listPresets (streams);

        if (options.listFormats)
            streams.out (describeFormats().joinIntoString ("\n"));

        // Listings can be combined in one run, and any of them ends it before a render.
        if (options.listParams || options.listCircuits || options.listPresets || options.listFormats)
            return 0;

        return options.folder == juce::File() ? renderOne (options, streams) : renderBatch (reference, options, streams);
    }
    catch (const Failure& failure)
    {
        streams.err ("tarnwick-render: " + failure.message);

        // Code 2 means the command line itself is at fault, so the first line of the usage text
        // follows the message.
        if (failure.code == 2)
            streams.err (juce::String (usage).upToFirstOccurrenceOf ("\n", false, false));

        return failure.code;
    }
    catch (const std::bad_alloc&)
    {
        // This handler must precede the one for std::exception, a base class that would match
        // first.
        streams.err ("tarnwick-render: out of memory");
        return 1;
    }
    catch (const std::exception& e)
    {
        streams.err ("tarnwick-render: " + shown (juce::String (e.what()), 200));
        return 1;
    }
}
} // namespace render
