#pragma once

// x limited to [lo, hi], with NaN taken as lo. std::clamp passes a NaN through, and a NaN turned
// into an integer (a table index) is undefined: every index is computed from a value limited here.
inline double limitToRange (double x, double lo, double hi) noexcept { return x > lo ? (x < hi ? x : hi) : lo; }
