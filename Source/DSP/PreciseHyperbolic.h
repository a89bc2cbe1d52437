#pragma once

// The hyperbolic functions the circuit needs, in about 100 bits, rounded once.
//
// tanh of a float in about 100 bits (double-double arithmetic), rounded to the nearest double:
// the double tanh that a correctly rounding C library gives. Only additions, subtractions,
// multiplications and divisions of doubles, which IEEE 754 defines exactly, so that the result is
// the same on every platform whatever its C library; the fast tanh falls back to it for the few
// arguments its estimate cannot decide. The tests compare it with MPFR.
namespace FastMath
{
double preciseTanh (float x) noexcept;

// sinh and cosh of a double the same way, each rounded to the nearest double (infinite where the
// function overflows).
void preciseSinhCosh (double x, double& sinhX, double& coshX) noexcept;

// The quick stage that preciseSinhCosh tries first: false where it cannot decide both roundings
// (about one argument in a hundred, and outside 0 < |x| < 700), which the series then decides.
bool quickSinhCosh (double x, double& sinhX, double& coshX) noexcept;
} // namespace FastMath
