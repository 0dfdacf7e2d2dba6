// Running the parts of an sfnt's making on threads of their own.
#include "formats/sfnt_tasks.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <system_error>
#include <thread>

// Cuts a number of items into consecutive ranges, one per worker, and runs the ranges as tasks, on
// threads or in turn; a std::bad_alloc in a task is turned into a false return, given only when
// the other tasks have ended too.
bool bdfSfntRunTasks(const std::vector<std::function<void()>>& tasks, bool together) {
    std::atomic<bool> failed{false};
    auto guarded = [&failed](const std::function<void()>& task) {
        try {
            task();
        } catch (const std::bad_alloc&) {
            failed = true;
        }
    };
    std::vector<std::thread> threads;
    for (size_t i = 1; i < tasks.size(); ++i) {
        if (!together) {
            guarded(tasks[i]);
            continue;
        }
        try {
            threads.emplace_back(guarded, std::cref(tasks[i]));
        } catch (const std::system_error&) {
            guarded(tasks[i]);
        }
    }
    if (!tasks.empty()) guarded(tasks[0]);
    // The threads refer to `tasks` and `failed`, so none may outlive this call.
    for (std::thread& t : threads) t.join();
    return !failed;
}

size_t bdfSfntWorkersFor(size_t count, size_t per_worker, size_t most) {
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    // No items still give one worker, which is then called with an empty range.
    return std::clamp<size_t>(count / std::max<size_t>(per_worker, 1), 1,
                              std::min(cores, std::max<size_t>(most, 1)));
}

bool bdfSfntForRanges(size_t count, size_t per_worker, size_t most,
                      const std::function<void(size_t first, size_t last)>& work) {
    const size_t workers = bdfSfntWorkersFor(count, per_worker, most);
    std::vector<std::function<void()>> tasks;
    for (size_t k = 0; k < workers; ++k) {
        // Multiplying before dividing leaves no gap: 10 items for 3 workers give 0-3, 3-6 and
        // 6-10.
        const size_t first = count * k / workers, last = count * (k + 1) / workers;
        tasks.push_back([&work, first, last] { work(first, last); });
    }
    return bdfSfntRunTasks(tasks, workers > 1);
}
