/*
 * Renders a list of jobs on several threads and reports on them, either many takes once each or
 * one take over a sweep of settings. The job list and output folders are settled first on the
 * calling thread; then each job writes its outcome into its own slot, and the slots are summed up
 * once the parallel loop is over. A take that fails is noted and the others go on, while a problem
 * with the batch as a whole throws Failure. A sweep also leaves a CSV index of its outputs.
 */
#include "Batch.h"

#include "Parallel.h"
#include "SoundFile.h"
#include "TemporaryOutput.h"
#include "UserText.h"

#include "TarnwickAudioProcessor.h"

#include <chrono>
#include <mutex>
#include <new>
#include <optional>
#include <set>
#include <thread>

namespace render
{
int renderBatch (const TarnwickAudioProcessor& reference, const Options& options, const Streams& streams)
{
    // A sweep renders one take over and over: one that cannot be read is said once, up front.
    if (!options.sweeps.empty())
    {
        juce::String error;

        if (InputTake::open (options.inputs[0], error) == nullptr)
            throw Failure { "cannot read " + shown (options.inputs[0]) + ": " + error };
    }

    juce::int64 total = 0;
    const auto jobs = options.sweeps.empty()
                          ? batchJobs (options.inputs, options.folder, options.recursive, options.format, options.shard, total)
                          : sweepJobs (options.inputs[0], options.sweeps, options.folder, options.format, options.maxPoints, options.shard, total);

    // Tests total and not jobs.size(): a part that has no jobs of its own while the batch has some
    // is no error, and goes on to the summary with status 0.
    if (total == 0)
        throw Failure { "no takes found in " + shown (options.inputs[0]) + (options.recursive ? "" : " (-r looks in sub-folders too)") };

    // The output folders are made before the threads start, so that no two make one at once.
    std::set<juce::String> folders;

    // The set lets each folder be made once, however many jobs share it. A folder that cannot be
    // made does not stop the batch here; its jobs find it missing and fail one by one.
    for (const auto& job : jobs)
        if (folders.insert (job.output.getParentDirectory().getFullPathName()).second)
            job.output.getParentDirectory().createDirectory();

    // There are never more threads than jobs, and at least one even with no jobs or when
    // hardware_concurrency() returns 0. With 3 jobs on 8 cores, 3 threads run unless options.jobs
    // asks for fewer.
    const auto threads = (size_t) juce::jlimit (1, (int) juce::jmax ((size_t) 1, jobs.size()),
                                                options.jobs > 0 ? options.jobs : (int) std::thread::hardware_concurrency());
    // Both vectors have their full size before the threads start and a job touches only its own
    // index, so these writes need no lock. A slot in results that stays empty marks a take that
    // was not rendered.
    std::vector<std::optional<TakeResult>> results (jobs.size());
    std::vector<juce::String> failures (jobs.size());
    size_t finished = 0;
    std::mutex say;
    const auto started = std::chrono::steady_clock::now();

    forEachInParallel (jobs.size(), threads,
                       [&] (size_t i)
                       {
                           const auto& job = jobs[i];

                           try
                           {
                               if (!job.output.getParentDirectory().isDirectory())
                                   throw Failure { "cannot write " + shown (job.output) + ": the folder cannot be made" };

                               results[i] = renderTake (job.input, job.output, options.run, job.own, nullptr);
                           }
                           catch (const Failure& failure)
                           {
                               failures[i] = failure.message;
                           }
                           catch (const std::bad_alloc&)
                           {
                               // bad_alloc derives from std::exception, so its handler has to
                               // stand before the general one for this message to be used.
                               failures[i] = "cannot render " + shown (job.input) + ": out of memory";
                           }
                           catch (const std::exception& e)
                           {
                               failures[i] = "cannot render " + shown (job.input) + ": " + shown (juce::String (e.what()), 200);
                           }

                           // Once interrupted, the renders that meet their removed files end unreported.
                           if (TemporaryOutput::interrupted())
                               return false;

                           // Rendering is done by now, so the lock is held only for counting and
                           // reporting. It keeps one job's lines together and lets progress rise
                           // in order.
                           const std::scoped_lock lock (say);
                           ++finished;

                           // Failures and warnings are printed even when quiet; only the success
                           // lines, the progress and the summary are silenced.
                           if (failures[i].isNotEmpty())
                               streams.err ("tarnwick-render: " + failures[i]);
                           else if (!options.quiet)
                               streams.out (shown (job.input) + " -> " + shown (job.output));

                           for (const auto& warning : results[i] ? results[i]->warnings : juce::StringArray())
                               streams.err ("tarnwick-render: warning: " + warning);

                           // Failed takes count as finished too, so the bar still reaches 1: the
                           // third of 4 jobs gives 0.75 whether or not it worked.
                           if (streams.progress && !options.quiet)
                               streams.progress ((float) finished / (float) jobs.size());

                           return true;
                       });

    const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
    auto audioSeconds = 0.0;
    auto failed = 0;

    // Reads the slots without the lock, which relies on forEachInParallel returning only after its
    // jobs have ended. A job that never ran has no result either and counts as failed.
    for (size_t i = 0; i < jobs.size(); ++i)
    {
        if (results[i])
            audioSeconds += (double) results[i]->frames / results[i]->rate;
        else
            ++failed;
    }

    if (!options.sweeps.empty())
    {
        // The index: each output's name and every parameter's plain value; in a shard its part
        // of the whole index, which the first part heads.
        juce::StringArray lines;

        // Only part 1 writes the column names, so the parts' files joined in order form one index
        // with a single header.
        if (options.shard.part == 1)
        {
            juce::StringArray header { "file" };

            for (const auto* p : reference.getParameterList())
                header.add (p->getParameterID());

            lines.add (header.joinIntoString (","));
        }

        for (size_t i = 0; i < jobs.size(); ++i)
        {
            if (!results[i])
                continue;

            juce::StringArray row { jobs[i].output.getFileName() };

            // Values go in by position and their IDs are not compared with the header, so results
            // must list the parameters in the same order as getParameterList().
            for (const auto& [id, value] : results[i]->values)
                row.add (numberText (value));

            lines.add (row.joinIntoString (","));
        }

        // Part numbers are padded to the width of the part count, so the names sort in order: part
        // 3 of 12 gives index-03-of-12.csv.
        const auto digits = juce::String (options.shard.parts).length();
        const auto index =
            options.folder.getChildFile (options.shard.isWhole() ? juce::String ("index.csv")
                                                                 : "index-" + juce::String (options.shard.part).paddedLeft ('0', digits) + "-of-" +
                                                                       juce::String (options.shard.parts) + ".csv");

        // A later part without any rendered take still writes its file, with nothing in it. A
        // failed write throws after the takes are rendered, so the summary below is then not
        // printed.
        if (!index.replaceWithText (lines.isEmpty() ? juce::String() : lines.joinIntoString ("\n") + "\n"))
            throw Failure { "cannot write " + shown (index) };
    }

    // For 7200 s of audio rendered in 60 s this reports 2.000 h and 120.0x realtime. The floor of
    // a millisecond keeps the speed from being divided by zero.
    if (!options.quiet)
        streams.out (juce::String ((int) jobs.size() - failed) + " of " + juce::String (jobs.size()) + " takes rendered" +
                     (options.shard.isWhole() ? juce::String()
                                              : " (part " + juce::String (options.shard.part) + " of " + juce::String (options.shard.parts) + ", " +
                                                    juce::String (total) + " in all)") +
                     (failed > 0 ? ", " + juce::String (failed) + " failed" : juce::String()) + "; " + juce::String (audioSeconds / 3600.0, 3) +
                     " h of audio in " + juce::String (seconds, 1) + " s, " + juce::String (audioSeconds / juce::jmax (seconds, 1.0e-3), 1) +
                     "x realtime on " + juce::String (threads) + " thread" + (threads == 1 ? "" : "s"));

    return failed > 0 ? 1 : 0;
}
} // namespace render
