#pragma once

// π in double, for the coefficients that are computed in double and rounded once.
namespace Dsp
{
inline constexpr double pi = 3.141592653589793;
} // namespace Dsp
