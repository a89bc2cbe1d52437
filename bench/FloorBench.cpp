// The floor under the circuit's cost: only the arithmetic that the faithful model cannot avoid per
// sample and channel (its tanh evaluations rounded to float, its divisions, its table reads and,
// for the Default model, its Newton steps), done on independent samples side by side in the
// widest instruction set the processor offers, with nothing waiting on anything else. The block
// path's cost (CircuitModelBench) is measured against it.
#include "DSP/CircuitModel.h"
#include "DSP/StageLanes.h"
#include "support/GuitarSignal.h"

#include "ArithmeticFloor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include <vector>

// The lanes are vectors wider than the baseline's registers, passed between inlined functions.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace
{
using Lanes = StageLanes<16>;

// Per sample and channel, types 1 to 7: ten stages of two tanh each, but the tone stages share
// the input one (19); three float divisions per stage (30); two interpolated table reads, the
// op-amp and the diode clipper (4 reads).
constexpr int chainTanhs = 19, chainDivisions = 30, chainReads = 4;

// The Default model: six double divisions and one interpolated table read per sample outside
// the diode clipper's Newton iteration, and per Newton step the library's sinh and cosh and two
// double divisions.
constexpr int defaultDivisions = 6, defaultReads = 2, divisionsPerNewtonStep = 2;

__attribute__ ((always_inline)) inline void chainArithmetic (const float* input, float* output, int numSamples, const float* table)
{
    for (int i = 0; i + 16 <= numSamples; i += 16)
    {
        Lanes::Floats x;
        __builtin_memcpy (&x, input + i, sizeof (x));
        Lanes::Floats sum {};

        for (int k = 0; k < chainTanhs; ++k)
            sum += Lanes::tanh (x + (float) k * 0.01f);

        for (int k = 0; k < chainDivisions; ++k)
            sum += x / (x * x + (float) (k + 1));

        const auto index = __builtin_convertvector(x * x * 100.0f, Lanes::Ints) & 1023;
        for (int k = 0; k < chainReads; ++k)
            for (int lane = 0; lane < 16; ++lane)
                sum[lane] += table[index[lane] + k];

        __builtin_memcpy (output + i, &sum, sizeof (sum));
    }
}

// The wider instruction sets are x86-64's; elsewhere these are never chosen.
#if defined(__x86_64__)
#define TARNWICK_FLOOR_TARGET(set) __attribute__ ((target (set)))
#else
#define TARNWICK_FLOOR_TARGET(set)
#endif

TARNWICK_FLOOR_TARGET ("avx2,fma") void chainArithmeticAvx2 (const float* input, float* output, int numSamples, const float* table)
{
    chainArithmetic (input, output, numSamples, table);
}

TARNWICK_FLOOR_TARGET ("avx512f") void chainArithmeticAvx512 (const float* input, float* output, int numSamples, const float* table)
{
    chainArithmetic (input, output, numSamples, table);
}

void chainArithmeticBaseline (const float* input, float* output, int numSamples, const float* table)
{
    chainArithmetic (input, output, numSamples, table);
}

double defaultArithmetic (const float* input, int numSamples, double newtonStepsPerSample, const float* table)
{
    double sum = 0.0;
    double steps = 0.0;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto x = (double) input[i];

        for (int k = 0; k < defaultDivisions; ++k)
            sum += x / (x * x + (double) (k + 1));

        for (int k = 0; k < defaultReads; ++k)
            sum += table[((int) (x * x * 100.0) & 1023) + k];

        // Whole steps, spread over the samples as the iteration spreads them.
        for (steps += newtonStepsPerSample; steps >= 1.0; steps -= 1.0)
        {
            sum += std::sinh (x) + std::cosh (x);
            for (int k = 0; k < divisionsPerNewtonStep; ++k)
                sum += x / (x * x + (double) (k + 1));
        }
    }

    return sum;
}

// The Default model's Newton steps per sample on the benchmark's take.
double newtonStepsPerSample (double rate)
{
    const auto take = makeGuitarSignal (rate, (int) rate);
    CircuitModel model;
    model.prepare (rate);
    model.setCircuitType (0);
    model.setControls (0.5f, 0.7f, 0.5f);

    double steps = 0.0;

    for (const auto x : take)
    {
        model.processSampleFaithful (x);
        steps += 1.0 + model.defaultCircuit.getClipper().iterationCount;
    }

    return steps / (double) take.size();
}

// The Default model's diode clipper as the one loop it cannot run ahead of: each sample's Newton
// iteration starts from the clipper's state, which the previous sample's answer sets. Only that
// chain (the table's starting point, the iteration with the block path's sinh and cosh, the state
// update), sample after sample: no model can take a sample in less time than this.
struct DiodeChain
{
    explicit DiodeChain (double rate)
    {
        model.prepare (rate);
        model.setCircuitType (0);
        model.setControls (0.5f, 0.7f, 0.5f);
        clipper = model.defaultCircuit.getClipper();

        // What reaches the clipper on the benchmark's take: the model's own input to it, as the
        // low-pass in front of it leaves it, is near the take scaled up; a gain of 4 gives the same
        // Newton steps per sample within a few per cent.
        for (const auto x : makeGuitarSignal (rate, 4096))
            input.push_back (4.0f * x);
    }

    // One pass over the input; adds the Newton steps taken to steps.
    double run (double& steps) noexcept
    {
        auto v = 0.0;
        for (const auto x : input)
        {
            const auto start = (double) clipper.lookup (x);
            const auto epsilon = ((double) x - clipper.state) * clipper.inputGain + clipper.state;
            v = clipper.solveWith<DiodeTable::QuickHyperbolic> (epsilon, start);
            clipper.state = 2.0 * v - clipper.state;
            steps += 1.0 + clipper.iterationCount;
        }
        return v;
    }

    CircuitModel model;
    DiodeTable clipper;
    std::vector<float> input;
};

// ns per sample of the Default model's diode clipper chain.
void diodeChain (benchmark::State& state)
{
    DiodeChain chain ((double) state.range (0));
    double steps = 0.0;

    for (auto _ : state)
        benchmark::DoNotOptimize (chain.run (steps));

    state.counters["ns/sample"] =
        benchmark::Counter ((double) state.iterations() * (double) chain.input.size(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["newton"] = steps / ((double) state.iterations() * (double) chain.input.size());
}

// The floor's arithmetic for one type and rate on a guitar-like take.
struct FloorKernel
{
    FloorKernel (int circuitType, double rate) :
        type (circuitType), take (makeGuitarSignal (rate, 4096)), output (take.size()), table (1024 + 8, 0.5f),
        steps (type == 0 ? newtonStepsPerSample (rate) : 0.0)
    {
    }

    void run()
    {
        if (type == 0)
        {
            benchmark::DoNotOptimize (defaultArithmetic (take.data(), (int) take.size(), steps, table.data()));
            return;
        }

        switch (set)
        {
            case CircuitModel::InstructionSet::avx512:
                chainArithmeticAvx512 (take.data(), output.data(), (int) take.size(), table.data());
                break;
            case CircuitModel::InstructionSet::avx2:
                chainArithmeticAvx2 (take.data(), output.data(), (int) take.size(), table.data());
                break;
            case CircuitModel::InstructionSet::baseline:
                chainArithmeticBaseline (take.data(), output.data(), (int) take.size(), table.data());
                break;
        }

        benchmark::DoNotOptimize (output.data());
    }

    int type;
    std::vector<float> take, output, table;
    double steps;
    CircuitModel::InstructionSet set = CircuitModel::bestInstructionSet();
};

// Arguments: circuit type, processing rate. ns per sample and channel.
void arithmeticFloor (benchmark::State& state)
{
    const auto type = (int) state.range (0);
    FloorKernel kernel (type, (double) state.range (1));

    for (auto _ : state)
        kernel.run();

    state.counters["ns/sample"] =
        benchmark::Counter ((double) state.iterations() * (double) kernel.take.size(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["tanh"] = type == 0 ? 0 : chainTanhs;
    state.counters["divisions"] = type == 0 ? defaultDivisions + divisionsPerNewtonStep * kernel.steps : chainDivisions;
    state.counters["reads"] = type == 0 ? defaultReads : chainReads;
    state.counters["newton"] = kernel.steps;
}
} // namespace

BENCHMARK (diodeChain)->ArgNames ({ "rate" })->Arg (48000)->Arg (96000);
BENCHMARK (arithmeticFloor)->ArgNames ({ "type", "rate" })->ArgsProduct ({ { 0, 1, 2, 3, 4, 5, 6, 7 }, { 48000, 96000 } });

double arithmeticFloorNanoseconds (int type, double rate)
{
    FloorKernel kernel (type, rate);
    auto best = 1.0e30;

    // The quickest of a few short runs: the floor is what the arithmetic can do at best.
    for (int run = 0; run < 5; ++run)
    {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 20; ++i)
            kernel.run();
        const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
        best = std::min (best, elapsed.count() / (20.0 * (double) kernel.take.size()));
    }

    return best;
}
