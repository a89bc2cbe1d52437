// Runs the fast float tanh, per sample and in lanes for each instruction set the processor offers,
// on every float bit pattern and compares each with the library's double tanh rounded to float.
// Prints the number of differences (there must be none) and the arguments whose float the
// estimate left undecided; --write FILE lists those as hexadecimal bit patterns, one per line,
// for the tests to replay.
#include "FastTanh.h"
#include "StageLanes.h"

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
        differences += sameFloat (y[lane], FastMath::roundedTanh (x[lane])) ? 0u : 1u;
    return differences;
}

__attribute__ ((target ("avx2"))) std::uint64_t compareLanesAvx2 (std::uint32_t first) { return compareLanes (first); }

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

            differences += sameFloat (FastMath::tanh (x), FastMath::roundedTanh (x)) ? 0u : 1u;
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
} // namespace

int main (int argc, char** argv)
{
    const char* listFile = argc == 3 && std::string (argv[1]) == "--write" ? argv[2] : nullptr;
    if (argc != 1 && listFile == nullptr)
    {
        std::fprintf (stderr, "usage: tarnwick-tanh-check [--write FILE]\n");
        return 2;
    }

    const auto avx2 = __builtin_cpu_supports ("avx2") != 0;
    const auto numThreads = std::max (1u, std::thread::hardware_concurrency());
    constexpr std::uint64_t all = 1ull << 32;
    constexpr std::uint64_t chunk = 1ull << 24;
    std::atomic<std::uint64_t> next { 0 };
    Totals totals;
    std::vector<std::thread> threads;

    for (unsigned t = 0; t < numThreads; ++t)
        threads.emplace_back (
            [&]
            {
                for (auto begin = next.fetch_add (chunk); begin < all; begin = next.fetch_add (chunk))
                    checkRange (begin, begin + chunk, avx2, totals);
            });

    for (auto& thread : threads)
        thread.join();

    std::sort (totals.undecided.begin(), totals.undecided.end());
    std::printf ("arguments: %llu (every float), lanes checked: baseline%s\n", (unsigned long long) all, avx2 ? ", avx2" : "");
    std::printf ("differences from the library's tanh: %llu per sample, %llu in lanes\n", (unsigned long long) totals.differences.load(),
                 (unsigned long long) totals.laneDifferences.load());
    std::printf ("undecided by the estimate (the library decides): %zu\n", totals.undecided.size());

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
