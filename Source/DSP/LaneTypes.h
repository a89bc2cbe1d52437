#pragma once

#include <cstdint>

// The vectors of N lanes; the compiler splits them into whatever registers the instruction set
// of the calling function offers.
template <int N>
struct LaneTypes
{
    typedef float Floats __attribute__ ((vector_size (N * sizeof (float))));
    typedef std::int32_t Ints __attribute__ ((vector_size (N * sizeof (std::int32_t))));
    typedef double Doubles __attribute__ ((vector_size (N * sizeof (double))));
    typedef std::int64_t Longs __attribute__ ((vector_size (N * sizeof (std::int64_t))));
    typedef std::uint64_t Bits __attribute__ ((vector_size (N * sizeof (std::uint64_t))));
};
