#pragma once

// The arithmetic floor of a circuit type at a processing rate, in ns per sample and channel
// (FloorBench.cpp): the block benchmarks show it beside their own cost.
double arithmeticFloorNanoseconds (int type, double rate);
