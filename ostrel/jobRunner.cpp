#include "jobRunner.h"

#include <algorithm>
#include <numeric>

namespace {

// How long the progress line may go without a redraw.
constexpr std::chrono::milliseconds progressInterval{200};

} // namespace

std::vector<jobResult> runJobs(const sitePlan& plan, jobRunner& runner, progressLine& progress) {
    // Big reports first, so that the last thread to finish is not the one
    // that took the biggest job last.
    std::vector<size_t> order(plan.jobs.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&plan](size_t left, size_t right) {
        return plan.jobs[left].cost > plan.jobs[right].cost;
    });
    std::vector<jobResult> results(plan.jobs.size());
    size_t started = 0;
    size_t done = 0;
    while (done < order.size()) {
        while (started < order.size() && runner.canStartMore()) {
            runner.start(order[started++]);
        }
        if (std::optional<finishedJob> finished = runner.wait(progressInterval)) {
            results.at(finished->index) = std::move(finished->result);
            ++done;
        }
        progress.show(done);
    }
    return results;
}
