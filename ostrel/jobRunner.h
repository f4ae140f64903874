// How a migration's conversions run. The migration decides which job starts
// next and collects what each did; a runner only runs them. The real one is
// a pool of threads running the tools' work in-process (threadPool.h); a test
// puts in one that records what it is asked and answers as the test says.
#pragma once

#include "outcome.h"
#include "progressLine.h"
#include "sitePlan.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <vector>

// A job that has finished, with what it did.
struct finishedJob {
    size_t index = 0; // the job's index in the plan
    jobResult result; // what it did
};

class jobRunner {
  public:
    virtual ~jobRunner() = default;

    // Whether another job may start now.
    virtual bool canStartMore() const = 0;
    // Starts the plan's job at `index`; called only when canStartMore().
    virtual void start(size_t index) = 0;
    // The next job to finish, waiting at most `patience` for one; nothing
    // when none has finished by then.
    virtual std::optional<finishedJob> wait(std::chrono::milliseconds patience) = 0;
};

// Runs every job of the plan through the runner, the biggest first, and
// returns what each did, by job index; `progress` is shown as they finish.
std::vector<jobResult> runJobs(const sitePlan& plan, jobRunner& runner, progressLine& progress);
