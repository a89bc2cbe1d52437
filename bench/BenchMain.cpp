#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include "support/IsolatedHome.h"

int main (int argc, char** argv)
{
    // Benchmarks build processors, which read and write the user's settings: keep them off the
    // real folders.
    const auto home = makeIsolatedHome();
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    home.deleteRecursively();
    return 0;
}
