#pragma once
// Work on many inputs at once, results in the order of the inputs: the workers take
// the inputs one after another and work on them in any order; one consumer, on the
// calling thread, gets their results in input order as soon as each is ready. For
// any program that turns a list of files into one stream of outputs.

// Std
#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace ortin {

// The hand-over between the workers and the consumer. The workers run at most
// `ahead` inputs ahead of the consumer, so the results held stay bounded however many
// inputs there are; the consumer takes them in batches of `batch` (or all that are
// left), so that it is woken once per batch rather than once per input.
template <typename Result>
class InOrderResults {
public:
    static constexpr std::size_t kDefaultAhead = 128;
    static constexpr std::size_t kDefaultBatch = 16;

    // `batch` must be at least 1 and below `ahead`.
    explicit InOrderResults(std::size_t count, std::size_t ahead = kDefaultAhead, std::size_t batch = kDefaultBatch)
        : count_(count), ahead_(ahead), batch_(batch)
    {
    }

    // The next input to work on; `count` when none is left or the work stopped.
    // Waits while that input is `ahead` or more past the first one the consumer lacks.
    std::size_t take()
    {
        std::unique_lock lock(mutex_);
        if (stopped_ || nextToTake_ >= count_)
            return count_;
        const std::size_t index = nextToTake_++;
        changed_.wait(lock, [&] { return stopped_ || index < handed_ + ahead_; });
        return stopped_ ? count_ : index;
    }

    // The result of input `index`, from the worker that took it.
    void put(std::size_t index, Result result)
    {
        const std::lock_guard lock(mutex_);
        done_.emplace(index, std::move(result));
        while (done_.contains(ready_))
            ++ready_;
        // Only the consumer waits for results, until a batch is ready.
        if (batchReady())
            changed_.notify_all();
    }

    // The results that follow those already handed over, in input order, once a batch
    // of them is ready (or all that are left); empty when none are left.
    std::vector<Result> nextBatch()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return batchReady() || handed_ == count_; });
        std::vector<Result> batch;
        batch.reserve(ready_ - handed_);
        for (std::size_t index = handed_; index < ready_; ++index)
            batch.push_back(std::move(done_.extract(index).mapped()));
        const std::size_t before = handed_;
        handed_ = ready_;
        // A worker waits only when it took an input `ahead` or more past the consumer.
        if (nextToTake_ + 1 >= before + ahead_)
            changed_.notify_all();
        return batch;
    }

    // No more inputs are taken; the workers end after the one they are on.
    void stop()
    {
        const std::lock_guard lock(mutex_);
        stopped_ = true;
        changed_.notify_all();
    }

private:
    bool batchReady() const { return ready_ - handed_ >= batch_ || (ready_ == count_ && handed_ < count_); }

    const std::size_t count_;
    const std::size_t ahead_;
    const std::size_t batch_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::size_t, Result> done_;
    std::size_t nextToTake_ = 0;
    std::size_t ready_ = 0;   // the first input whose result is not ready, from handed_ on
    std::size_t handed_ = 0;  // the inputs whose results the consumer has
    bool stopped_ = false;
};

// Runs `work(index)` for every index below `count` on up to `workers` threads (at
// least one, fewer when the system gives no more) and hands each result to
// `consume(index, result)` on the calling thread, in index order. When `consume`
// returns false, no further input is begun and no further result is handed over;
// the call returns once the workers have finished the inputs they were on. `work`
// must not throw.
template <typename Work, typename Consume>
void ForEachInOrder(std::size_t count, unsigned workers, Work work, Consume consume)
{
    using Result = decltype(work(std::size_t{}));
    InOrderResults<Result> results(count);
    const auto worker = [&] {
        for (std::size_t index = results.take(); index < count; index = results.take())
            results.put(index, work(index));
    };
    std::vector<std::jthread> threads;
    try {
        for (unsigned w = 0; w < std::max(1U, workers); ++w)
            threads.emplace_back(worker);
    } catch (const std::exception&) {
        // No more threads to be had: the ones there are do the work.
    }
    if (threads.empty()) {
        // Not even one: the calling thread does the work itself, one input at a time.
        for (std::size_t index = 0; index < count; ++index) {
            if (!consume(index, work(index)))
                return;
        }
        return;
    }
    // However this call ends, the workers stop taking inputs before they are joined.
    struct StopOnExit {
        InOrderResults<Result>& Results;
        ~StopOnExit() { Results.stop(); }
    } stopOnExit{results};
    for (std::size_t index = 0; index < count;) {
        for (Result& result : results.nextBatch()) {
            if (!consume(index++, std::move(result)))
                return;
        }
    }
}

}  // namespace ortin
