/*
 * A job passes by its index from start through waiting_ to a thread in serve, and its result
 * through done_ back to wait. running_ counts the job until wait collects it, so at capacity
 * canStartMore stays false until a result is collected.
 */
#include "threadPool.h"

#include <algorithm>

threadPoolRunner::threadPoolRunner(unsigned threads, jobWork work)
    : capacity_(std::max(1U, threads)), work_(std::move(work)) {}

threadPoolRunner::~threadPoolRunner() {
    {
        const std::lock_guard lock(mutex_);
        closing_ = true;
    }
    started_.notify_all();
    threads_.clear(); // joins them
}

bool threadPoolRunner::canStartMore() const {
    const std::lock_guard lock(mutex_);
    return running_ < capacity_;
}

void threadPoolRunner::start(size_t index) {
    size_t running = 0;
    {
        const std::lock_guard lock(mutex_);
        waiting_.push_back(index);
        running = ++running_;
    }
    // running includes this job, so a thread is added only while jobs outnumber threads: with a
    // capacity of 2, a third start adds none.
    if (threads_.size() < running && threads_.size() < capacity_) {
        threads_.emplace_back([this] { serve(); });
    }
    started_.notify_one();
}

std::optional<finishedJob> threadPoolRunner::wait(std::chrono::milliseconds patience) {
    std::unique_lock lock(mutex_);
    if (!finished_.wait_for(lock, patience, [this] { return !done_.empty(); })) {
        return std::nullopt;
    }
    finishedJob job = std::move(done_.front());
    done_.pop_front();
    --running_;
    return job;
}

void threadPoolRunner::serve() {
    std::unique_lock lock(mutex_);
    for (;;) {
        started_.wait(lock, [this] { return closing_ || !waiting_.empty(); });
        if (waiting_.empty()) {
            return; // closing, and every job started has been taken
        }
        const size_t index = waiting_.front();
        waiting_.pop_front();
        // Unlocked while the job runs; otherwise jobs would run one at a time and block start and
        // wait.
        lock.unlock();
        jobResult result = work_(index);
        lock.lock();
        done_.push_back({index, std::move(result)});
        finished_.notify_one();
    }
}
