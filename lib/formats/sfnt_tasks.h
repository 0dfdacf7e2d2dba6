// Running the independent parts of an sfnt's making at the same time.
// Each task writes only its own results, so what is made never depends on
// the order the threads run in.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

// Runs the tasks, at the same time when `together` (the first on the
// calling thread and each other one on a thread of its own where one can
// be started), else in turn.  False when a task ran out of memory.
bool bdfSfntRunTasks(const std::vector<std::function<void()>>& tasks, bool together);

// How many workers share `count` items of which each worker should have at
// least `per_worker`: one at least, and no more than the machine's cores
// or `most`.
size_t bdfSfntWorkersFor(size_t count, size_t per_worker, size_t most);

// Calls `work(first, last)` over consecutive ranges of 0..count - 1, on
// up to `most` threads when the items are many (at least `per_worker`
// each).  False when a call ran out of memory.
bool bdfSfntForRanges(size_t count, size_t per_worker, size_t most,
                      const std::function<void(size_t first, size_t last)>& work);
