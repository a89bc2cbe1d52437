#pragma once

// The framework's filters (the HQ oversampler's among them) set their tiny recursive states to
// zero at the end of each block, but by default only on Intel processors: elsewhere the states
// keep decaying into the subnormal range, and a take rendered on an ARM board comes out a few
// units in the last place apart from the same render on x86-64. Snapping on every architecture
// keeps the pedal the same, bit for bit, on each. The framework defines this macro only where it
// is not defined yet; every source file is compiled with this header included first.
#define JUCE_SNAP_TO_ZERO(n)                                                                                                                         \
    if (!(n < -1.0e-8f || n > 1.0e-8f))                                                                                                              \
        n = 0;
