// Runs the fast float tanh, per sample and in lanes for each instruction set the processor offers,
// on every float bit pattern and compares each with the library's double tanh rounded to float.
// Prints the number of differences (there must be none) and the arguments whose float the
// estimate left undecided; --write FILE lists those as hexadecimal bit patterns, one per line,
// for the tests to replay.
//
// With --gate it runs the gate's exponential instead: for each of a list of sample rates, every
// float time constant from the gate's floor of 3 ms up to infinity, compared with the library's
// exp rounded to float; --write lists the rates and time constants (as bits) the estimate leaves
// undecided.
#include "FastExp.h"
#include "FastTanh.h"
#include "StageLanes.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The lanes are vectors wider than the baseline's registers, passed between inlined functions.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace
{
using Lanes = StageLanes<16>;

float bitsToFloat (std::uint32_t bits)
{
    float x;
    std::memcpy (&x, &bits, sizeof (x));
    return x;
}

bool sameFloat (float a, float b) { return std::memcmp (&a, &b, sizeof (a)) == 0; }

// Inlined into one function per instruction set.
__attribute__ ((always_inline)) inline std::uint64_t compareLanes (std::uint32_t first)
{
    Lanes::Floats x;
    for (int lane = 0; lane < 16; ++lane)
        x[lane] = bitsToFloat (first + (std::uint32_t) lane);

    const auto y = Lanes::tanh (x);
    std::uint64_t differences = 0;
    for (int lane = 0; lane < 16; ++lane)
        differences += sameFloat (y[lane], FastMath::libraryTanh (x[lane])) ? 0u : 1u;
    return differences;
}

// The lanes also in x86-64's AVX2, where the processor has it; elsewhere the baseline alone.
#if defined(__x86_64__)
__attribute__ ((target ("avx2"))) std::uint64_t compareLanesAvx2 (std::uint32_t first) { return compareLanes (first); }
bool hasAvx2() { return __builtin_cpu_supports ("avx2") != 0; }
#else
std::uint64_t compareLanesAvx2 (std::uint32_t first) { return compareLanes (first); }
bool hasAvx2() { return false; }
#endif

std::uint64_t compareLanesBaseline (std::uint32_t first) { return compareLanes (first); }

struct Totals
{
    std::atomic<std::uint64_t> differences { 0 }, laneDifferences { 0 };
    std::mutex lock;
    std::vector<std::uint32_t> undecided;
};

void checkRange (std::uint64_t begin, std::uint64_t end, bool avx2, Totals& totals)
{
    std::uint64_t differences = 0, laneDifferences = 0;
    std::vector<std::uint32_t> undecided;

    for (auto bits = begin; bits < end; bits += 16)
    {
        for (auto b = bits; b < bits + 16; ++b)
        {
            const auto x = bitsToFloat ((std::uint32_t) b);
            float estimate;

            if (!FastMath::tanhFromEstimate (x, estimate) && x == x)
                undecided.push_back ((std::uint32_t) b);

            differences += sameFloat (FastMath::tanh (x), FastMath::libraryTanh (x)) ? 0u : 1u;
        }

        laneDifferences += compareLanesBaseline ((std::uint32_t) bits);
        if (avx2)
            laneDifferences += compareLanesAvx2 ((std::uint32_t) bits);
    }

    totals.differences += differences;
    totals.laneDifferences += laneDifferences;
    const std::lock_guard<std::mutex> hold (totals.lock);
    totals.undecided.insert (totals.undecided.end(), undecided.begin(), undecided.end());
}

// Runs job (begin, end) over [first, all) in chunks on every core.
template <typename Job>
void inParallel (std::uint64_t first, std::uint64_t all, Job job)
{
    constexpr std::uint64_t chunk = 1ull << 24;
    std::atomic<std::uint64_t> next { first };
    std::vector<std::thread> threads;

    for (unsigned t = 0; t < std::max (1u, std::thread::hardware_concurrency()); ++t)
        threads.emplace_back (
            [&]
            {
                for (auto begin = next.fetch_add (chunk); begin < all; begin = next.fetch_add (chunk))
                    job (begin, std::min (begin + chunk, all));
            });

    for (auto& thread : threads)
        thread.join();
}

int checkGate (const char* listFile)
{
    const double rates[] = { 8000, 11025, 16000, 22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000, 352800, 384000 };
    std::uint32_t threeMs;
    const auto three = 3.0f;
    std::memcpy (&threeMs, &three, sizeof (threeMs));
    const std::uint64_t infinityBits = 0x7f800000u;
    std::uint64_t totalDifferences = 0;
    std::mutex lock;
    std::vector<std::pair<double, std::uint32_t>> undecidedTimes;

    for (const auto rate : rates)
    {
        std::atomic<std::uint64_t> differences { 0 }, undecided { 0 };

        inParallel (threeMs, infinityBits + 1,
                    [&] (std::uint64_t begin, std::uint64_t end)
                    {
                        std::uint64_t d = 0, u = 0;

                        for (auto bits = begin; bits < end; ++bits)
                        {
                            const auto z = -1.0 / ((double) bitsToFloat ((std::uint32_t) bits) * rate * 0.001);
                            float estimate;
                            d += sameFloat (FastMath::exp (z), FastMath::roundedExp (z)) ? 0u : 1u;

                            if (!FastMath::expFromEstimate (z, estimate))
                            {
                                ++u;
                                const std::lock_guard<std::mutex> hold (lock);
                                undecidedTimes.emplace_back (rate, (std::uint32_t) bits);
                            }
                        }

                        differences += d;
                        undecided += u;
                    });

        std::printf ("%g Hz: %llu time constants, %llu differences from the library's exp, %llu undecided by the estimate\n", rate,
                     (unsigned long long) (infinityBits + 1 - threeMs), (unsigned long long) differences.load(),
                     (unsigned long long) undecided.load());
        totalDifferences += differences;
    }

    if (listFile != nullptr)
    {
        std::sort (undecidedTimes.begin(), undecidedTimes.end());
        auto* file = std::fopen (listFile, "w");
        if (file == nullptr)
        {
            std::perror (listFile);
            return 2;
        }

        for (const auto& [rate, bits] : undecidedTimes)
            std::fprintf (file, "%g %08x\n", rate, bits);

        std::fclose (file);
    }

    return totalDifferences == 0 ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    const auto gate = argc > 1 && std::string (argv[1]) == "--gate";
    const auto first = gate ? 2 : 1;
    const char* listFile = argc == first + 2 && std::string (argv[first]) == "--write" ? argv[first + 1] : nullptr;
    if (argc != first && listFile == nullptr)
    {
        std::fprintf (stderr, "usage: tarnwick-tanh-check [--gate] [--write FILE]\n");
        return 2;
    }

    if (gate)
        return checkGate (listFile);

    const auto avx2 = hasAvx2();
    constexpr std::uint64_t all = 1ull << 32;
    Totals totals;
    inParallel (0, all, [&] (std::uint64_t begin, std::uint64_t end) { checkRange (begin, end, avx2, totals); });

    std::sort (totals.undecided.begin(), totals.undecided.end());
    std::printf ("arguments: %llu (every float), lanes checked: baseline%s\n", (unsigned long long) all, avx2 ? ", avx2" : "");
    std::printf ("differences from the library's tanh: %llu per sample, %llu in lanes\n", (unsigned long long) totals.differences.load(),
                 (unsigned long long) totals.laneDifferences.load());
    std::printf ("undecided by the estimate (the precise tanh decides): %zu\n", totals.undecided.size());

    if (listFile != nullptr)
    {
        auto* file = std::fopen (listFile, "w");
        if (file == nullptr)
        {
            std::perror (listFile);
            return 2;
        }

        for (const auto bits : totals.undecided)
            std::fprintf (file, "%08x\n", bits);

        std::fclose (file);
    }

    return totals.differences == 0 && totals.laneDifferences == 0 ? 0u : 1u;
}
