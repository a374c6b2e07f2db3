// A bounded queue between the thread that finds the mails and the workers that decode them: Push waits
// while the queue holds its number of items or its weight (the bytes of the mails in it), so the
// finder never runs far ahead and memory stays bounded. An item heavier than the whole limit still
// goes in once the queue is empty.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

namespace cli {

template <typename Item>
class WorkQueue {
 public:
  WorkQueue(std::size_t capacity, std::size_t weightLimit)
      : capacity_(capacity == 0 ? 1 : capacity), weightLimit_(weightLimit) {}

  // Waits for room, then adds the item.
  void Push(Item item, std::size_t weight = 0) {
    std::unique_lock lock(mutex_);
    notFull_.wait(lock, [&] {
      return items_.empty() || (items_.size() < capacity_ && weight_ + weight <= weightLimit_);
    });
    weight_ += weight;
    items_.push_back({std::move(item), weight});
    notEmpty_.notify_one();
  }

  // No more items will come: Pop returns nullopt once the queue is empty.
  void Close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    notEmpty_.notify_all();
  }

  // Waits for the next item; nullopt when the queue is closed and empty.
  std::optional<Item> Pop() {
    std::unique_lock lock(mutex_);
    notEmpty_.wait(lock, [this] { return !items_.empty() || closed_; });
    if (items_.empty()) return std::nullopt;
    Item item = std::move(items_.front().first);
    weight_ -= items_.front().second;
    items_.pop_front();
    notFull_.notify_one();
    return item;
  }

 private:
  const std::size_t capacity_;
  const std::size_t weightLimit_;
  std::mutex mutex_;
  std::condition_variable notFull_;
  std::condition_variable notEmpty_;
  std::deque<std::pair<Item, std::size_t>> items_;
  std::size_t weight_ = 0;
  bool closed_ = false;
};

}  // namespace cli
