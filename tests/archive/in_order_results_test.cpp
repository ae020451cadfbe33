// Work on many inputs at once, results in input order.
#include "in_order_results.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace ortin {
namespace {

constexpr unsigned kWorkers = 4;

// Inputs that finish out of order: every eighth waits until the input after it is done.
class OutOfOrderWork {
public:
    std::string operator()(std::size_t index)
    {
        std::unique_lock lock(mutex_);
        if (index % 8 == 0)
            doneChanged_.wait(lock, [&] { return done_.contains(index + 1); });
        done_.insert(index);
        doneChanged_.notify_all();
        return std::to_string(index);
    }

private:
    std::mutex mutex_;
    std::condition_variable doneChanged_;
    std::set<std::size_t> done_;
};

TEST(InOrderResults, HandsTheResultsOverInInputOrder)
{
    constexpr std::size_t kInputs = 1000;  // more than the workers may run ahead
    OutOfOrderWork work;
    std::vector<std::size_t> indexes;
    std::vector<std::string> results;
    ForEachInOrder(kInputs, kWorkers, [&](std::size_t index) { return work(index); },
                   [&](std::size_t index, std::string result) {
                       indexes.push_back(index);
                       results.push_back(std::move(result));
                       return true;
                   });
    ASSERT_EQ(results.size(), kInputs);
    for (std::size_t i = 0; i < kInputs; ++i) {
        EXPECT_EQ(indexes[i], i);
        EXPECT_EQ(results[i], std::to_string(i));
    }
}

TEST(InOrderResults, TakesNoInputFarAheadOfTheConsumerAndStopsWithIt)
{
    constexpr std::size_t kInputs = 100000;
    std::atomic<std::size_t> begun = 0;
    std::size_t consumed = 0;
    ForEachInOrder(kInputs, kWorkers,
                   [&](std::size_t index) {
                       ++begun;
                       return std::make_unique<std::size_t>(index);  // results may be move-only
                   },
                   [&](std::size_t, std::unique_ptr<std::size_t>) {
                       ++consumed;
                       return false;
                   });
    EXPECT_EQ(consumed, 1U);
    // Before the first hand-over the workers reach at most `ahead` inputs, which the
    // first batch can hand over at most, and then `ahead` past that.
    EXPECT_LE(begun.load(), 2 * InOrderResults<int>::kDefaultAhead);
}

TEST(InOrderResults, NoInputsNothingToConsume)
{
    bool consumed = false;
    ForEachInOrder(0, kWorkers, [](std::size_t) { return 0; }, [&](std::size_t, int) { return consumed = true; });
    EXPECT_FALSE(consumed);
}

}  // namespace
}  // namespace ortin
