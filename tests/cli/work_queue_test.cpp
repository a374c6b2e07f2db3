// The queue between the mail finder and the workers: order, closing, and items heavier than the limit.
#include "cli/work_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(WorkQueue, GivesItemsInOrderThenNothingOnceClosed) {
  cli::WorkQueue<std::string> queue(4, 100);
  queue.Push("a", 10);
  queue.Push("b", 10);
  queue.Close();
  EXPECT_EQ(queue.Pop(), "a");
  EXPECT_EQ(queue.Pop(), "b");
  EXPECT_EQ(queue.Pop(), std::nullopt);
  EXPECT_EQ(queue.Pop(), std::nullopt);
}

TEST(WorkQueue, TakesAnItemHeavierThanTheLimitWhenEmpty) {
  cli::WorkQueue<std::string> queue(4, 100);
  queue.Push(std::string(1000, 'x'), 1000);
  EXPECT_EQ(queue.Pop()->size(), 1000u);
  queue.Push("after", 5);  // the weight of the first item is gone with it
  EXPECT_EQ(queue.Pop(), "after");
}

TEST(WorkQueue, EveryItemReachesOneOfSeveralWorkers) {
  // More items than the queue holds, so the pusher waits for the workers again and again.
  cli::WorkQueue<int> queue(2, 3);
  std::vector<std::vector<int>> taken(3);
  std::vector<std::thread> workers;
  for (auto& mine : taken) {
    workers.emplace_back([&queue, &mine] {
      while (auto item = queue.Pop()) mine.push_back(*item);
    });
  }
  for (int i = 0; i < 1000; ++i) queue.Push(i, 1);
  queue.Close();
  for (auto& worker : workers) worker.join();
  std::vector<int> all;
  for (const auto& mine : taken) {
    for (std::size_t k = 1; k < mine.size(); ++k) EXPECT_LT(mine[k - 1], mine[k]);  // each worker in order
    all.insert(all.end(), mine.begin(), mine.end());
  }
  std::sort(all.begin(), all.end());
  ASSERT_EQ(all.size(), 1000u);
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(all[i], i);
}

}  // namespace
