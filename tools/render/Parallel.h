#pragma once

#include <cstddef>
#include <functional>

namespace render
{
// Runs work (i) for every i below count on up to `threads` threads, the caller's among them;
// each thread takes the next index when it has finished one, so that long and short takes share
// the threads evenly. A thread whose work returns false takes no more. Returns when every
// thread has ended.
void forEachInParallel (size_t count, size_t threads, const std::function<bool (size_t index)>& work);
} // namespace render
