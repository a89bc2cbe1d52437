#include "DSP/CircuitModel.h"
#include "support/GuitarSignal.h"

#include <benchmark/benchmark.h>

namespace
{
// One channel of the circuit on a guitar-like take; arguments: circuit type, processing rate.
void processSample (benchmark::State& state)
{
    const auto rate = (double) state.range (1);
    const auto input = makeGuitarSignal (rate, (int) rate);

    CircuitModel model;
    model.prepare (rate);
    model.setCircuitType ((int) state.range (0));
    model.setControls (0.5f, 0.7f, 0.5f);

    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (model.processSample (input[i]));
        i = (i + 1 == input.size()) ? 0 : i + 1;
    }

    state.counters["ns/sample"] = benchmark::Counter ((double) state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["realtime"] = benchmark::Counter ((double) state.iterations() / rate, benchmark::Counter::kIsRate);
}

void setCircuitType (benchmark::State& state)
{
    CircuitModel model;
    model.prepare (48000.0);
    int type = 0;

    for (auto _ : state)
    {
        model.setCircuitType (type);
        type = (type + 1) % CircuitModel::numTypes;
    }
}

void prepare (benchmark::State& state)
{
    CircuitModel model;

    for (auto _ : state)
        model.prepare (48000.0);
}
} // namespace

BENCHMARK (processSample)->ArgNames ({ "type", "rate" })->ArgsProduct ({ { 0, 1, 2, 3, 4, 5, 6, 7 }, { 48000, 96000 } });
BENCHMARK (setCircuitType)->Unit (benchmark::kMicrosecond);
BENCHMARK (prepare)->Unit (benchmark::kMicrosecond);

