// The work of a font's tables shared out between threads: every item is
// handed out exactly once, in consecutive ranges, and a task that runs out
// of memory is reported without stopping the others.
#include "formats/sfnt_tasks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace {

TEST(SfntTasks, EveryItemIsHandedOutOnceInConsecutiveRanges) {
    struct Case {
        size_t count, per_worker, most;
    };
    const Case cases[] = {
        {0, 4, 8},          // nothing to do
        {1, 4, 8},          // fewer items than one worker takes
        {7, 8, 8},          // just below a second worker
        {16, 8, 8},         // exactly two workers' worth
        {8 * 9 + 5, 8, 4},  // more work than the most workers allowed
        {100000, 1, 8},     // many items, one each at least
        {5, 0, 0},          // nonsense limits still do all the work
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("count " + std::to_string(c.count) + ", per worker " +
                     std::to_string(c.per_worker) + ", most " + std::to_string(c.most));
        std::vector<std::atomic<int>> seen(c.count);
        std::mutex lock;
        std::vector<std::pair<size_t, size_t>> ranges;
        ASSERT_TRUE(bdfSfntForRanges(c.count, c.per_worker, c.most, [&](size_t first, size_t last) {
            for (size_t i = first; i < last; ++i) ++seen[i];
            std::lock_guard<std::mutex> hold(lock);
            ranges.emplace_back(first, last);
        }));
        for (size_t i = 0; i < c.count; ++i) ASSERT_EQ(seen[i], 1) << "item " << i;
        std::sort(ranges.begin(), ranges.end());
        size_t next = 0;
        for (const auto& [first, last] : ranges) {
            EXPECT_EQ(first, next);
            EXPECT_LE(first, last);
            next = last;
        }
        EXPECT_EQ(next, c.count);
        EXPECT_LE(ranges.size(), std::max<size_t>(c.most, 1));
        EXPECT_GE(ranges.size(), 1u);
    }
}

TEST(SfntTasks, ATaskOutOfMemoryIsReportedAndTheOthersStillRun) {
    for (bool together : {false, true}) {
        SCOPED_TRACE(together ? "at the same time" : "in turn");
        std::atomic<int> ran{0};
        std::vector<std::function<void()>> tasks;
        for (int k = 0; k < 4; ++k)
            tasks.push_back([&ran, k] {
                ++ran;
                if (k == 1) throw std::bad_alloc();
            });
        EXPECT_FALSE(bdfSfntRunTasks(tasks, together));
        EXPECT_EQ(ran, 4);
        tasks.erase(tasks.begin() + 1);
        ran = 0;
        EXPECT_TRUE(bdfSfntRunTasks(tasks, together));
        EXPECT_EQ(ran, 3);
    }
}

TEST(SfntTasks, WorkersAreBoundedByTheWorkAndTheLimit) {
    EXPECT_EQ(bdfSfntWorkersFor(0, 100, 8), 1u);
    EXPECT_EQ(bdfSfntWorkersFor(199, 100, 8), 1u);
    EXPECT_LE(bdfSfntWorkersFor(1000000, 100, 3), 3u);
    EXPECT_GE(bdfSfntWorkersFor(1000000, 100, 3), 1u);
}

}  // namespace
