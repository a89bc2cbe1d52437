/*
 * Spreads indices over a few threads through one shared atomic counter, so no index is handed out
 * twice.
 */
#include "Parallel.h"

#include <atomic>
#include <thread>
#include <vector>

namespace render
{
void forEachInParallel (size_t count, size_t threads, const std::function<bool (size_t index)>& work)
{
    std::atomic<size_t> next { 0 };

    auto worker = [&]
    {
        for (auto i = next++; i < count; i = next++)
            if (!work (i))
                return;
    };

    std::vector<std::thread> pool;

    // Starts at 1 because the caller works too.
    for (size_t t = 1; t < threads; ++t)
        pool.emplace_back (worker);

    worker();

    for (auto& thread : pool)
        thread.join();
}
} // namespace render
