// The real job runner: every job started runs once, on at most as many
// threads as it was given, and each result comes back with its job's index.
#include "threadPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Work that holds every job until the test lets them go, and counts how many
// run at once.
class heldWork {
  public:
    jobResult run(size_t index) {
        const int now = ++running_;
        int most = most_.load();
        while (now > most && !most_.compare_exchange_weak(most, now)) {
        }
        {
            std::unique_lock lock(mutex_);
            released_.wait(lock, [this] { return free_; });
        }
        --running_;
        ++calls_;
        return {0, "job " + std::to_string(index) + "\n", {outputStatus::written}};
    }
    void release() {
        {
            const std::lock_guard lock(mutex_);
            free_ = true;
        }
        released_.notify_all();
    }
    int most() const { return most_.load(); }
    int calls() const { return calls_.load(); }

  private:
    std::atomic<int> running_{0}; // jobs in run() now
    std::atomic<int> most_{0};    // the most that ever were
    std::atomic<int> calls_{0};   // jobs done
    std::mutex mutex_;
    std::condition_variable released_;
    bool free_ = false; // under mutex_
};

TEST(threadPool, runsEveryJobOnceAtMostThreadsAtATime) {
    heldWork work;
    const size_t jobs = 7;
    std::set<size_t> collected;
    {
        threadPoolRunner pool(3, [&work](size_t index) { return work.run(index); });
        size_t started = 0;
        while (started < jobs && pool.canStartMore()) {
            pool.start(started++);
        }
        EXPECT_EQ(started, 3U);
        EXPECT_FALSE(pool.wait(10ms)); // all held
        work.release();
        while (collected.size() < jobs) {
            std::optional<finishedJob> done = pool.wait(1s);
            ASSERT_TRUE(done);
            EXPECT_TRUE(collected.insert(done->index).second) << done->index << " twice";
            EXPECT_EQ(done->result.messages, "job " + std::to_string(done->index) + "\n");
            while (started < jobs && pool.canStartMore()) {
                pool.start(started++);
            }
        }
        EXPECT_FALSE(pool.wait(0ms));
    }
    EXPECT_EQ(collected.size(), jobs);
    EXPECT_EQ(work.calls(), 7);
    EXPECT_LE(work.most(), 3);
}

TEST(threadPool, leavingLetsTheStartedJobsFinish) {
    std::atomic<int> calls{0};
    {
        threadPoolRunner pool(0, [&calls](size_t) { // 0 threads: one
            std::this_thread::sleep_for(5ms);
            ++calls;
            return jobResult{};
        });
        ASSERT_TRUE(pool.canStartMore());
        pool.start(0);
        EXPECT_FALSE(pool.canStartMore());
    }
    EXPECT_EQ(calls.load(), 1);
}

} // namespace
