#pragma once

// The one place that tells x86 from the other architectures. The instruction sets beyond the
// baseline that the circuit's lanes and the gate's coefficients are compiled for are x86-64's;
// elsewhere (aarch64, where the baseline is NEON) the baseline alone runs.
#if defined(__x86_64__) || defined(__i386__)
#define TARNWICK_X86 1
#else
#define TARNWICK_X86 0
#endif
