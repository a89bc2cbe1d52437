#pragma once

#include <atomic>
#include <cstddef>

// Counts heap allocations made on the calling thread while an instance is alive; the test
// binary replaces the global operator new to feed it.
class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();

    std::size_t count() const noexcept;

    static void recordAllocation() noexcept;

private:
    std::size_t start;
};
