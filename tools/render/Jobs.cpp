#include "Jobs.h"

#include "UserText.h"

#include "State/FileNameBytes.h"

#include <algorithm>
#include <filesystem>
#include <numeric>

namespace render
{
namespace
{
bool isTakeName (const juce::File& file) { return file.hasFileExtension ("wav;w64;rf64;aif;aiff;aifc;flac;ogg;oga;opus;mp3;caf;au;snd"); }

// The takes in a folder (and its sub-folders, when recursive), in order of their paths. Read by
// the bytes on disk: names need not be UTF-8, which the framework's folder iteration requires.
juce::Array<juce::File> takesIn (const juce::File& folder, bool recursive)
{
    namespace fs = std::filesystem;
    juce::Array<juce::File> takes;
    std::error_code error;
    const auto options = fs::directory_options::skip_permission_denied;

    auto add = [&] (const fs::directory_entry& entry)
    {
        if (std::error_code e; entry.is_regular_file (e))
            if (const juce::File file (pathFromBytes (entry.path().string())); isTakeName (file))
                takes.add (file);
    };

    if (recursive)
    {
        for (fs::recursive_directory_iterator it (bytesOfPath (folder.getFullPathName()), options, error), end; !error && it != end;
             it.increment (error))
            add (*it);
    }
    else
    {
        for (fs::directory_iterator it (bytesOfPath (folder.getFullPathName()), options, error), end; !error && it != end; it.increment (error))
            add (*it);
    }

    takes.sort();
    return takes;
}

std::vector<Job> partOf (std::vector<Job> jobs, const Shard& shard)
{
    const auto total = (juce::int64) jobs.size();
    jobs.erase (jobs.begin() + shard.end (total), jobs.end());
    jobs.erase (jobs.begin(), jobs.begin() + shard.begin (total));
    return jobs;
}
} // namespace

juce::String numberText (double value)
{
    auto text = juce::String (value, 4);

    if (text.contains ("."))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");

    return text == "-0" ? juce::String ("0") : text;
}

std::vector<Job> batchJobs (const juce::Array<juce::File>& inputs,
                            const juce::File& folder,
                            bool recursive,
                            const juce::String& format,
                            const Shard& shard,
                            juce::int64& total)
{
    std::vector<Job> jobs;

    auto outputFor = [&] (const juce::String& relative)
    {
        auto out = folder.getChildFile (relative);
        return format.isNotEmpty() ? out.withFileExtension (format) : out;
    };

    for (const auto& input : inputs)
    {
        if (input.isDirectory())
        {
            if (sameFile (input, folder))
                throw Failure { "-o " + shown (folder) + " is the input folder itself: the outputs would take the takes' places; give another folder",
                                2 };

            // Outputs of an earlier run inside the input folder are no takes.
            const auto outputInside = folder.isAChildOf (input);

            for (const auto& f : takesIn (input, recursive))
                if (!(outputInside && f.isAChildOf (folder)))
                    jobs.push_back ({ f, outputFor (f.getRelativePathFrom (input)), {} });
        }
        else
        {
            // A file given by name is rendered whatever it is called, and fails if it is no take.
            jobs.push_back ({ input, outputFor (input.getFileName()), {} });
        }
    }

    // Two takes written to one file, found among the outputs in order of their names.
    std::vector<size_t> order (jobs.size());
    std::iota (order.begin(), order.end(), (size_t) 0);
    std::stable_sort (order.begin(), order.end(),
                      [&] (size_t a, size_t b) { return jobs[a].output.getFullPathName() < jobs[b].output.getFullPathName(); });

    for (size_t k = 1; k < order.size(); ++k)
    {
        const auto& first = jobs[order[k - 1]];
        const auto& second = jobs[order[k]];

        if (first.output == second.output)
            throw Failure { shown (first.input) + " and " + shown (second.input) + " would both be written to " + shown (second.output), 2 };
    }

    total = (juce::int64) jobs.size();
    return partOf (std::move (jobs), shard);
}

std::vector<Job> sweepJobs (const juce::File& input,
                            const std::vector<Sweep>& sweeps,
                            const juce::File& folder,
                            const juce::String& format,
                            juce::int64 maxPoints,
                            const Shard& shard,
                            juce::int64& total)
{
    // The values of each axis, and the text each gives the outputs' names; the grid's size,
    // counted without overflowing (each axis has at most 1000 steps).
    std::vector<std::vector<std::pair<double, juce::String>>> axes;
    auto points = 1.0; // exact below 2^53, and only shown when over the bound
    total = 1;

    for (const auto& sweep : sweeps)
    {
        for (const auto& other : sweeps)
            if (&other != &sweep && other.id == sweep.id)
                throw Failure { "--sweep " + sweep.id + " is given twice: each parameter is one axis of the grid", 2 };

        auto& values = axes.emplace_back();

        for (int s = 0; s < sweep.steps; ++s)
        {
            const auto value = sweep.steps == 1 ? sweep.from : sweep.from + (sweep.to - sweep.from) * s / (sweep.steps - 1);
            values.emplace_back (value, sweep.id + "=" + numberText (value));
        }

        // Two steps whose names are the same would be written to one file.
        std::vector<int> order ((size_t) sweep.steps);
        std::iota (order.begin(), order.end(), 0);
        std::stable_sort (order.begin(), order.end(), [&] (int a, int b) { return values[(size_t) a].second < values[(size_t) b].second; });

        for (size_t k = 1; k < order.size(); ++k)
            if (values[(size_t) order[k - 1]].second == values[(size_t) order[k]].second)
                throw Failure { "--sweep " + sweep.id + ": steps " + juce::String (order[k - 1] + 1) + " and " + juce::String (order[k] + 1) +
                                    " would both be named " + values[(size_t) order[k]].second + " (values are named to four decimals)",
                                2 };

        total = total > maxPoints ? total : total * sweep.steps;
        points *= sweep.steps;
    }

    if (total > maxPoints)
        throw Failure { "the sweep's grid has " + (points < 1e15 ? juce::String ((juce::int64) points) : juce::String (points, 3, true)) +
                            " points, more than --max-points allows (" + juce::String (maxPoints) +
                            "): raise it with --max-points N, or spread the grid over machines with --shard K/N",
                        2 };

    const auto extension = format.isNotEmpty() ? "." + format : input.getFileExtension();
    std::vector<Job> jobs;
    jobs.reserve ((size_t) (shard.end (total) - shard.begin (total)));

    std::vector<size_t> steps (sweeps.size());

    for (auto i = shard.begin (total); i < shard.end (total); ++i)
    {
        // Point i of the grid: its digits in the axes' steps, the last axis changing fastest.
        auto rest = i;

        for (auto a = sweeps.size(); a-- > 0;)
        {
            steps[a] = (size_t) (rest % sweeps[a].steps);
            rest /= sweeps[a].steps;
        }

        Job job { input, {}, {} };
        juce::StringArray parts;

        for (size_t a = 0; a < sweeps.size(); ++a)
        {
            job.own.push_back ({ sweeps[a].id, axes[a][steps[a]].first });
            parts.add (axes[a][steps[a]].second);
        }

        job.output = folder.getChildFile (parts.joinIntoString ("_") + extension);
        jobs.push_back (std::move (job));
    }

    return jobs;
}
} // namespace render
