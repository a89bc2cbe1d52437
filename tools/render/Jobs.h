#pragma once

#include "TakeRenderer.h"

#include <vector>

// What a batch or a sweep renders: one job per output, checked as a whole before anything is
// rendered, in an order that is the same on every machine, so that a run can be cut into parts
// (shards) that machines of their own render.
namespace render
{
// One axis of a sweep: steps evenly spaced values from one plain value to another.
struct Sweep
{
    juce::String id;
    double from, to;
    int steps;
};

struct Job
{
    juce::File input, output;
    std::vector<Setting> own; // the sweep's point
};

// The part of a run to render: the K-th of N contiguous parts of the whole list of jobs.
struct Shard
{
    juce::int64 part = 1, parts = 1;

    bool isWhole() const { return parts == 1; }
    juce::int64 begin (juce::int64 total) const { return (part - 1) * total / parts; }
    juce::int64 end (juce::int64 total) const { return part * total / parts; }
};

// A plain value as file names and the index show it, to four decimals: 40, 2.5, -6.
juce::String numberText (double value);

// Every take of the inputs (files, or the takes in folders, recursive if asked) with the name it
// keeps below the folder, in the outputs' format if one is given; the shard's part of them.
// Refuses (Failure, exit status 2) an output folder that is one of the input folders and two
// takes that would be written to the same file. total receives the number of jobs of the whole
// run.
std::vector<Job> batchJobs (const juce::Array<juce::File>& inputs,
                            const juce::File& folder,
                            bool recursive,
                            const juce::String& format,
                            const Shard& shard,
                            juce::int64& total);

// One job per point of the sweeps' grid (the first sweep changing slowest), named after its
// settings; the shard's part of them. Refuses (Failure, exit status 2) a grid of more than
// maxPoints points, a parameter swept twice, and steps whose names would be the same.
std::vector<Job> sweepJobs (const juce::File& input,
                            const std::vector<Sweep>& sweeps,
                            const juce::File& folder,
                            const juce::String& format,
                            juce::int64 maxPoints,
                            const Shard& shard,
                            juce::int64& total);
} // namespace render
