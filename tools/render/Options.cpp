/*
 * Turns the command line's arguments into one Options value, checked against the parameters of a
 * reference processor, or throws a Failure that carries a message and exit status 2. The arguments
 * are walked once from left to right: an option that takes a value consumes the argument after it,
 * and what is no option is gathered as a path. Numbers in the text go through one strict parser,
 * on which the range, time and whole-number checks are built. What depends on several options
 * together waits until the walk is over: sorting automation points, leaving early for listings,
 * and reading the paths as INPUT and OUTPUT or as inputs for a folder.
 */
#include "Options.h"

#include "AutomationFile.h"
#include "UserText.h"

#include "TarnwickAudioProcessor.h"

#include <cmath>
#include <optional>

namespace render
{
const char* const usage =
    "usage: tarnwick-render [options] INPUT OUTPUT\n"
    "       tarnwick-render [options] INPUT... -o FOLDER [-r] [-j N] [--format EXT] [--sweep ID=FROM:TO:STEPS]... [--shard K/N]\n"
    "       tarnwick-render --list-params | --list-circuits | --list-presets | --list-formats | --help";

// The limits and defaults quoted here are plain text, repeated from the checks in parse and the
// defaults in Options, so a change to either needs the same change here.
const char* const help = "Renders guitar takes through the Tarnwick pedal, exactly as the plug-in plays them.\n"
                         "\n"
                         "  --preset FILE|NAME       load a preset file (.qvp), or the factory preset of that name\n"
                         "  --set ID=VALUE           set a parameter in its own units, repeatable: --set DIST=70 --set MODS=4\n"
                         "  --automate ID=T:V,T:V,.. drive a parameter over time (seconds, plain units), linear between points:\n"
                         "                           --automate DIST=0:10,4:90 --automate HQ=0:0,2:1\n"
                         "  --automation FILE        the same from a CSV file of time,ID,value lines\n"
                         "  --user-init              start from the user's init preset (00 - INIT), as the plug-in does\n"
                         "  --block N                block size handed to the processor (default 512)\n"
                         "  --bits 16|24|32          sample format (default: 32-bit float for WAV, 24-bit for AIFF and FLAC)\n"
                         "  --quiet                  no progress output\n"
                         "  -o FOLDER                render every INPUT (files, or folders of takes) into FOLDER, keeping names:\n"
                         "                           tarnwick-render --preset \"JCM Crunch\" takes/ -o reamped/ -r -j 2\n"
                         "  -r                       look for takes in sub-folders too\n"
                         "  -j N                     render N takes at once (default: the number of cores)\n"
                         "  --format EXT             the outputs' format in FOLDER (default: each input's own): --format flac\n"
                         "  --sweep ID=FROM:TO:STEPS render one INPUT once per point of a grid, repeatable, into FOLDER with an\n"
                         "                           index.csv: --sweep MODS=0:7:8 --sweep DIST=0:100:5 -o dataset/\n"
                         "  --max-points N           the most points a sweep's grid may have (default 100000)\n"
                         "  --shard K/N              render only the K-th of N equal parts of the batch or sweep (1 <= K <= N), with\n"
                         "                           its part of the index in index-K-of-N.csv: the parts, run on N machines and\n"
                         "                           their indexes concatenated in order, are the whole run\n"
                         "  --list-params, --list-circuits, --list-presets, --list-formats\n"
                         "                           print the parameters, circuit types, factory presets, or formats\n"
                         "\n"
                         "The output's format follows its extension (.wav .w64 .rf64 .aif .aiff .flac .ogg .opus .mp3).\n"
                         "A render reads no settings or init preset of the user's unless asked, and writes nothing but\n"
                         "its outputs: the same command gives the same bytes on every machine.";

namespace
{
// Gives a number only if the whole text is one, apart from spaces around it; otherwise the result
// is empty, and the caller words the error for its own option.
std::optional<double> parseNumber (const juce::String& text)
{
    const auto trimmed = text.trim();

    if (trimmed.isEmpty())
        return {};

    // The pointer is into trimmed's own storage, so trimmed has to stay alive until the checks on
    // end are done.
    const auto* start = trimmed.toRawUTF8();
    char* end = nullptr;
    const auto value = std::strtod (start, &end);

    // strtod stops at the first character it can't use: "70%" leaves end at the percent sign and
    // is refused, while "1e3" is read whole as 1000. It also accepts "inf" and "nan", and turns an
    // overflow such as 1e999 into infinity, hence the finiteness test.
    if (end == start || *end != 0 || !std::isfinite (value))
        return {};

    return value;
}

// A plain value for a parameter, checked against its range.
double checkedValue (const VK_NewFloatParameter& p, const juce::String& text)
{
    const auto value = parseNumber (text);

    if (!value)
        throw Failure { "value of " + p.getParameterID() + " is not a number: \"" + shown (text) + "\"", 2 };

    // Both ends of the range are allowed. A value outside it is refused, not clamped, so a
    // mistyped setting can't quietly render something else.
    if (*value < p.range.start || *value > p.range.end)
        throw Failure { "value of " + p.getParameterID() + " out of range: " + shown (text) + " (" + juce::String (p.range.start) + " to " +
                            juce::String (p.range.end) + ")",
                        2 };

    return *value;
}

// Turns a failed lookup into a Failure, so callers get a reference they can use without a null
// check. It refers to a parameter of the reference processor and is not to be kept beyond it.
const VK_NewFloatParameter& checkedParameter (const TarnwickAudioProcessor& reference, const juce::String& id)
{
    const auto* p = findParameter (reference, id);

    if (p == nullptr)
        throw Failure { "unknown parameter ID \"" + shown (id) + "\" (see --list-params)", 2 };

    return *p;
}

// Zero, the take's start, is allowed, and there is no upper limit. The where text opens the error
// message, so that it names the option the time came from.
double checkedTime (const juce::String& text, const juce::String& where)
{
    const auto time = parseNumber (text);

    if (!time || *time < 0.0)
        throw Failure { where + ": a time is seconds from the take's start, not \"" + shown (text) + "\"", 2 };

    return *time;
}

// Keeps one Automation per parameter: DIST=0:10 followed by a separate DIST=4:90 ends as one entry
// with two points. Points are appended as they come, and parse sorts them later. ID and value are
// checked before the list is touched, so a refused point leaves it unchanged.
void addAutomationPoint (
    std::vector<Automation>& automations, const TarnwickAudioProcessor& reference, const juce::String& id, double time, const juce::String& valueText)
{
    const auto& p = checkedParameter (reference, id.trim());
    const auto value = checkedValue (p, valueText);

    for (auto& a : automations)
    {
        if (a.id == p.getParameterID())
        {
            a.points.emplace_back (time, value);
            return;
        }
    }

    automations.push_back ({ p.getParameterID(), { { time, value } } });
}

} // namespace

Options parse (const juce::StringArray& args, const TarnwickAudioProcessor& reference)
{
    Options options;
    juce::StringArray positional;
    auto& run = options.run;
    const auto here = juce::File::getCurrentWorkingDirectory();

    // Moves the loop's own index on to the value, so the next turn starts after it. The value is
    // taken as it stands, even if it begins with a dash, which lets negative numbers through.
    auto valueAfter = [&] (int& i) -> juce::String
    {
        if (i + 1 >= args.size())
            throw Failure { args[i] + " needs a value", 2 };
        return args[++i];
    };

    // The bounds are tested while the value is still a double, so the cast to int can't overflow.
    // "1e3" passes as 1000; "2.5" is refused.
    auto wholeNumber = [] (const juce::String& option, const juce::String& text, int low, int high)
    {
        const auto value = parseNumber (text);

        if (!value || *value != std::floor (*value) || *value < low || *value > high)
            throw Failure {
                option + " takes a whole number from " + juce::String (low) + " to " + juce::String (high) + ", not \"" + shown (text) + "\"", 2
            };

        return (int) *value;
    };

    for (int i = 0; i < args.size(); ++i)
    {
        // Options are matched by their exact text, so "--block=64" is an unknown option. A dash on
        // its own is not taken for an option and counts as a path.
        const auto& a = args[i];

        if (a == "--preset")
        {
            // Kept both as typed and as a path, since the argument may be a file or a factory
            // preset's name; which of them it is isn't decided here.
            run.presetText = valueAfter (i);
            run.preset = here.getChildFile (run.presetText);
        }
        else if (a == "--set")
        {
            const auto assignment = valueAfter (i);

            if (!assignment.contains ("="))
                throw Failure { "--set takes ID=VALUE, not \"" + shown (assignment) + "\"", 2 };

            const auto& p = checkedParameter (reference, assignment.upToFirstOccurrenceOf ("=", false, false).trim());
            run.settings.push_back ({ p.getParameterID(), checkedValue (p, assignment.fromFirstOccurrenceOf ("=", false, false)) });
        }
        else if (a == "--automate")
        {
            const auto text = valueAfter (i);

            // A first look at the whole text; each point is checked for its own colon below, so an
            // empty piece between two commas is refused too.
            if (!text.contains ("=") || !text.contains (":"))
                throw Failure { "--automate takes ID=TIME:VALUE,TIME:VALUE,..., not \"" + shown (text) + "\"", 2 };

            const auto id = text.upToFirstOccurrenceOf ("=", false, false);

            for (const auto& point : juce::StringArray::fromTokens (text.fromFirstOccurrenceOf ("=", false, false), ",", ""))
            {
                if (!point.contains (":"))
                    throw Failure { "--automate takes ID=TIME:VALUE,TIME:VALUE,..., not \"" + shown (text) + "\"", 2 };

                addAutomationPoint (run.automations, reference, id, checkedTime (point.upToFirstOccurrenceOf (":", false, false), "--automate"),
                                    point.fromFirstOccurrenceOf (":", false, false));
            }
        }
        else if (a == "--automation")
        {
            // Handed the same list that --automate fills, so points from both end up sorted
            // together after the loop.
            readAutomationFile (here.getChildFile (valueAfter (i)), reference, run.automations);
        }
        else if (a == "--sweep")
        {
            const auto text = valueAfter (i);
            // MODS=0:7:8 splits into "0", "7" and "8". Without an equals sign there are no parts
            // at all, and the size check below keeps the indexing in bounds.
            const auto parts = juce::StringArray::fromTokens (text.fromFirstOccurrenceOf ("=", false, false), ":", "");

            if (!text.contains ("=") || parts.size() != 3)
                throw Failure { "--sweep takes ID=FROM:TO:STEPS, not \"" + shown (text) + "\"", 2 };

            const auto& p = checkedParameter (reference, text.upToFirstOccurrenceOf ("=", false, false).trim());
            // FROM may be greater than TO, which gives a falling axis. A parameter swept twice is
            // not caught here but in sweepJobs.
            options.sweeps.push_back (
                { p.getParameterID(), checkedValue (p, parts[0]), checkedValue (p, parts[1]), wholeNumber ("--sweep STEPS", parts[2], 1, 1000) });
        }
        else if (a == "--max-points")
            options.maxPoints = wholeNumber ("--max-points", valueAfter (i), 1, 1000000000);
        else if (a == "--shard")
        {
            const auto text = valueAfter (i);
            const auto part = parseNumber (text.upToFirstOccurrenceOf ("/", false, false));
            const auto parts = parseNumber (text.fromFirstOccurrenceOf ("/", false, false));

            // The two numbers are tested for being there before they are dereferenced, so the
            // order of the conditions matters. Together they ensure N is at least 1, which Shard
            // needs because it divides by it: 2/4 of 10 jobs runs from 1*10/4 = 2 up to, but not
            // including, 2*10/4 = 5.
            if (!text.contains ("/") || !part || !parts || *part != std::floor (*part) || *parts != std::floor (*parts) || *part < 1 ||
                *parts < *part || *parts > 1000000)
                throw Failure { "--shard takes K/N, the K-th of N parts (1 <= K <= N <= 1000000), not \"" + shown (text) + "\"", 2 };

            options.shard = { (juce::int64) *part, (juce::int64) *parts };
        }
        else if (a == "--block")
            run.blockSize = wholeNumber ("--block", valueAfter (i), 1, 65536);
        else if (a == "--bits")
        {
            const auto text = valueAfter (i);

            // Compared as text, so "16.0" is refused and the conversion below can meet just these
            // three numbers.
            if (text != "16" && text != "24" && text != "32")
                throw Failure { "--bits takes 16, 24 or 32, not \"" + text + "\"", 2 };

            run.bits = text.getIntValue();
        }
        else if (a == "-o")
            options.folder = here.getChildFile (valueAfter (i));
        else if (a == "-r")
            options.recursive = true;
        else if (a == "-j")
            options.jobs = wholeNumber ("-j", valueAfter (i), 1, 256);
        else if (a == "--format")
            options.format = valueAfter (i).trimCharactersAtStart (".").toLowerCase();
        else if (a == "--quiet")
            options.quiet = true;
        else if (a == "--user-init")
            run.userInit = true;
        else if (a == "--list-params")
            options.listParams = true;
        else if (a == "--list-circuits")
            options.listCircuits = true;
        else if (a == "--list-presets")
            options.listPresets = true;
        else if (a == "--list-formats")
            options.listFormats = true;
        else if (a == "--help" || a == "-h")
            options.help = true;
        else if (a.startsWith ("-") && a.length() > 1)
            throw Failure { "unknown option " + shown (a), 2 };
        else
            positional.add (a);
    }

    // Points given out of order are taken in time order.
    const auto earlier = [] (const auto& x, const auto& y) { return x.first < y.first; };

    // Done after the loop because a later option may add an earlier point. The sort compares times
    // alone and is stable, so points at the same time keep the order given: 2:10,2:90 stays 10,
    // then 90.
    for (auto& automation : run.automations)
        if (!std::is_sorted (automation.points.begin(), automation.points.end(), earlier))
            std::stable_sort (automation.points.begin(), automation.points.end(), earlier);

    // Listings and help need no paths, so they return before paths are checked, with inputs left
    // empty; the caller has to look at these flags first. A bad option elsewhere on the line has
    // already thrown by now.
    if (options.help || options.listParams || options.listCircuits || options.listPresets || options.listFormats)
        return options;

    if (options.folder == juce::File())
    {
        // Options that mean nothing for a single output are refused rather than ignored. -j
        // accepts 1 and up, so a count above zero means it was given; --shard 1/1 is the whole run
        // and passes.
        if (options.recursive || options.jobs > 0 || options.format.isNotEmpty() || !options.sweeps.empty() || !options.shard.isWhole())
            throw Failure { "-r, -j, --format, --sweep and --shard render into a folder: give it with -o FOLDER", 2 };

        if (positional.size() != 2)
            throw Failure { positional.size() < 2 ? "INPUT and OUTPUT are needed" : "too many arguments: " + shown (positional.joinIntoString (" ")),
                            2 };

        options.inputs.add (here.getChildFile (positional[0]));
        options.output = here.getChildFile (positional[1]);
        return options;
    }

    if (positional.isEmpty())
        throw Failure { "INPUT is needed", 2 };

    // sweepJobs names outputs after the settings alone, so a second input would produce the same
    // names.
    if (!options.sweeps.empty() && positional.size() != 1)
        throw Failure { "--sweep renders one INPUT", 2 };

    // Inputs keep the order they were typed in, which batchJobs follows when it lists the jobs
    // that shards are cut from.
    for (const auto& p : positional)
        options.inputs.add (here.getChildFile (p));

    return options;
}
} // namespace render
