#pragma once
// Large copies and conversions of the stand-in's arrays, in blocks on TBB's threads.
#include <cstddef>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

namespace hostimpl {

// Calls body(first, last) for blocks of [0, count) of at most `grain` each, in parallel, isolated
// from the caller's own tasks (a caller may hold a lock inside one).
template <class Body>
void forBlocks(size_t count, size_t grain, const Body& body)
{
    tbb::this_task_arena::isolate([&] {
        tbb::parallel_for(tbb::blocked_range<size_t>(0, count, grain),
                          [&](const tbb::blocked_range<size_t>& r) { body(r.begin(), r.end()); });
    });
}

} // namespace hostimpl
