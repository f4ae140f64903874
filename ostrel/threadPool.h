// The real job runner: the jobs run on a pool of threads, each job a call of
// the work it is given (the tools' work, in-process).
#pragma once

#include "jobRunner.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Runs one job of the plan; called on a pool thread, and must not throw.
using jobWork = std::function<jobResult(size_t index)>;

class threadPoolRunner final : public jobRunner {
  public:
    // At most `threads` jobs run at once (one when 0). A thread is made when
    // a job starts and every thread so far is taken, so a run with few jobs
    // makes few threads.
    threadPoolRunner(unsigned threads, jobWork work);
    // Lets the jobs already started finish.
    ~threadPoolRunner() override;
    threadPoolRunner(const threadPoolRunner&) = delete;
    threadPoolRunner& operator=(const threadPoolRunner&) = delete;

    bool canStartMore() const override;
    void start(size_t index) override;
    std::optional<finishedJob> wait(std::chrono::milliseconds patience) override;

  private:
    // A pool thread: takes started jobs until the pool closes.
    void serve();

    const size_t capacity_;             // jobs run at once
    const jobWork work_;                // what running a job is
    mutable std::mutex mutex_;          // guards what follows, but threads_
    std::condition_variable started_;   // a job was started, or the pool closes
    std::condition_variable finished_;  // a job finished
    std::deque<size_t> waiting_;        // started, not yet taken by a thread
    std::deque<finishedJob> done_;      // finished, not yet collected by wait
    size_t running_ = 0;                // started and not yet collected
    bool closing_ = false;              // the pool is being destroyed
    std::vector<std::jthread> threads_; // only the caller's thread changes it
};
